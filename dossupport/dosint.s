; Interrupt calls of VORNIX that C cannot make by itself.  Tiny model: DS,
; ES and SS all hold the program's own segment.

	export	_int86
	export	_DosExecRaw
	export	_DosDataSeg
	export	_PeekByte
	export	_DosTakeVectors
	export	_DosGiveVectors

	.text

; int int86(int intno, union REGS *in, union REGS *out)
; REGS: ax bx cx dx si di cflag (words).  Returns out->ax.
_int86:
	push	bp
	mov	bp,sp
	push	si
	push	di
	mov	ax,4[bp]
	mov	byte [intop+1],al
	mov	bx,6[bp]
	mov	ax,[bx]
	mov	cx,4[bx]
	mov	dx,6[bx]
	mov	si,8[bx]
	mov	di,10[bx]
	mov	bx,2[bx]
	jmp	intop			; flushes the prefetch of the patched byte
intop:
	int	0x21
	pushf
	push	bx
	mov	bx,8[bp]
	mov	[bx],ax
	pop	ax
	mov	2[bx],ax
	mov	4[bx],cx
	mov	6[bx],dx
	mov	8[bx],si
	mov	10[bx],di
	pop	ax
	and	ax,#1
	mov	12[bx],ax
	mov	ax,[bx]
	pop	di
	pop	si
	pop	bp
	ret

; int DosExecRaw(const char *path, void *paramblock)
; Function 4Bh, subfunction 0.  DOS 2 keeps no register across it, SS:SP
; included, so they are kept in the code segment.  Returns 0, or the DOS
; error code when the child could not be started.
_DosExecRaw:
	push	bp
	mov	bp,sp
	push	si
	push	di
	push	ds
	push	es
	mov	dx,4[bp]
	mov	bx,6[bp]
	seg	cs
	mov	[savess],ss
	seg	cs
	mov	[savesp],sp
	mov	ax,#0x4B00
	int	0x21
	cli
	seg	cs
	mov	ss,[savess]
	seg	cs
	mov	sp,[savesp]
	sti
	jc	failed
	xor	ax,ax
failed:
	pop	es
	pop	ds
	pop	di
	pop	si
	pop	bp
	cld
	ret

savess:	.word	0
savesp:	.word	0

; unsigned DosDataSeg(void)
_DosDataSeg:
	mov	ax,ds
	ret

; int PeekByte(unsigned seg, unsigned off)
_PeekByte:
	push	bp
	mov	bp,sp
	push	es
	mov	es,4[bp]
	mov	bx,6[bp]
	seg	es
	mov	al,[bx]
	xor	ah,ah
	pop	es
	pop	bp
	ret

; The divide-error vector is the run-time support's own while VORNIX runs,
; and the system's while a child runs.
_DosTakeVectors:
	push	es
	mov	ax,#0x3500
	int	0x21
	seg	cs
	mov	[oldoff],bx
	seg	cs
	mov	[oldseg],es
	mov	dx,#divide
	mov	ax,#0x2500
	int	0x21
	pop	es
	ret

_DosGiveVectors:
	push	ds
	seg	cs
	mov	dx,[oldoff]
	seg	cs
	mov	ds,[oldseg]
	mov	ax,#0x2500
	int	0x21
	pop	ds
	ret

divide:
	push	cs
	pop	ds
	call	_DosGiveVectors
	mov	dx,#divmsg
	mov	ah,#9
	int	0x21
	mov	ax,#0x4CFF
	int	0x21

oldoff:	.word	0
oldseg:	.word	0
divmsg:	.ascii	"VORNIX: divide error"
	.byte	13,10
	.ascii	"$"
