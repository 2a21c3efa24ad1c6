; Start-up of VORNIX (tiny model: CS = DS = ES = SS = the prefix, code at
; 100h).  The program keeps only its image and an 8 KiB stack: the rest of
; conventional memory is handed back at once, so the archiver finds it free.
; The word after the "ENDW" mark is the end of the image and its data; the
; MZ header builder reads it to ask DOS for exactly that plus the stack.

	.globl	__edata
	.globl	__end
	.globl	_main
	.globl	_DosTakeVectors
	.globl	_DosGiveVectors
	export	_start
	entry	_start

STACK	=	8192

	.text
_start:
	jmp	begin
	.ascii	"ENDW"
	.word	__end
begin:
	mov	ax,cs
	mov	ds,ax
	mov	es,ax
	mov	bx,#__end
	add	bx,#15
	and	bx,#0xFFF0
	add	bx,#STACK
	cli
	mov	ss,ax
	mov	sp,bx
	sti
	mov	cl,#4
	shr	bx,cl
	mov	ah,#0x4A		; keep only image, data and stack
	int	0x21
	jnc	sized
	mov	dx,#nomem
	mov	ah,#9
	int	0x21
	mov	ax,#0x4CFF
	int	0x21
sized:
	mov	di,#__edata		; clear the data that starts as zero
	mov	cx,#__end
	sub	cx,di
	xor	al,al
	cld
	rep
	stosb
	call	_DosTakeVectors
	call	_main
	push	ax
	call	_DosGiveVectors
	pop	ax
	mov	ah,#0x4C
	int	0x21

nomem:	.ascii	"VORNIX: not enough memory"
	.byte	13,10
	.ascii	"$"
