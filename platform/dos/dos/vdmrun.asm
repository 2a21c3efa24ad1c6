; VDMRUN.COM: the loader a DOS session starts its program with.
; Its command tail names a request file of four lines: the program's full
; path, the program's command tail, the file that receives the result, and
; the file the program reads as standard input (an empty one).
; Nothing in the request passes through the command shell, so no character
; of the tail can redirect or chain anything. Standard input is at its end
; from the start, so the program never waits for a key (DOSBox's NUL device
; would answer reads with zero bytes instead of the end of the file). The result file gets "EXIT=<n>" with
; the program's exit code, or "LOADERR=<n>" with the DOS error of the load.

        org     100h
        cpu     8086

start:
        mov     sp, stack_top
        mov     bx, (image_end - start + 100h + 15) / 16
        mov     ah, 4Ah                 ; the program gets the rest of memory
        int     21h

        ; request file name from our own command tail
        mov     si, 81h
        mov     di, reqname
        mov     cl, [80h]
        xor     ch, ch
.skip:  jcxz    .named
        lodsb
        dec     cx
        cmp     al, ' '
        jbe     .skip
.copy:  stosb
        jcxz    .named
        lodsb
        dec     cx
        cmp     al, ' '
        ja      .copy
.named: mov     byte [di], 0

        mov     ax, 3D00h
        mov     dx, reqname
        int     21h
        jc      fail_noreq
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, REQMAX
        mov     dx, request
        int     21h
        pushf
        push    ax
        mov     ah, 3Eh
        int     21h
        pop     ax
        popf
        jc      fail_noreq
        mov     si, request
        add     si, ax
        mov     byte [si], 0

        mov     si, request
        mov     di, program
        call    take_line
        mov     di, tail + 1
        call    take_line
        mov     ax, di
        sub     ax, tail + 1
        cmp     ax, 126
        ja      fail_noreq
        mov     [tail], al
        mov     byte [di], 13
        mov     di, result
        call    take_line
        mov     di, input
        call    take_line

        ; standard input from the empty file
        mov     ax, 3D00h
        mov     dx, input
        int     21h
        jc      .nonul
        mov     bx, ax
        push    bx
        mov     ah, 46h
        xor     cx, cx
        int     21h
        pop     bx
        mov     ah, 3Eh
        int     21h
.nonul:
        ; the first two names of the tail into the prefix's FCBs
        mov     si, tail + 1
        mov     di, fcb1
        mov     ax, 2901h
        int     21h
        mov     di, fcb2
        mov     ax, 2901h
        int     21h

        mov     [blk_tail + 2], cs
        mov     [blk_fcb1 + 2], cs
        mov     [blk_fcb2 + 2], cs
        mov     [save_sp], sp
        mov     ax, 4B00h
        mov     dx, program
        mov     bx, block
        int     21h
        cli
        mov     bx, cs
        mov     ss, bx
        mov     sp, [cs:save_sp]
        sti
        mov     ds, bx
        mov     es, bx
        cld
        jc      load_failed

        mov     ah, 4Dh
        int     21h
        xor     ah, ah
        push    ax
        mov     di, outtext
        mov     si, txt_exit
        call    copy_z
        pop     ax
        call    put_dec
        jmp     write_result
load_failed:
        push    ax
        mov     di, outtext
        mov     si, txt_loaderr
        call    copy_z
        pop     ax
        call    put_dec
write_result:
        mov     ax, 0A0Dh
        stosw
        mov     cx, di
        sub     cx, outtext
        push    cx
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, result
        int     21h
        pop     cx
        jc      fail_noreq
        mov     bx, ax
        mov     ah, 40h
        mov     dx, outtext
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h

fail_noreq:
        mov     ax, 4C01h
        int     21h

; Copies the text at SI up to the line end into DI, NUL-terminated; SI moves
; past the line end, DI stays on the NUL.
take_line:
.next:  lodsb
        or      al, al
        jz      .end0
        cmp     al, 10
        je      .end
        cmp     al, 13
        je      .next
        stosb
        jmp     .next
.end0:  dec     si
.end:   mov     byte [di], 0
        ret

copy_z:
.c:     lodsb
        or      al, al
        jz      .d
        stosb
        jmp     .c
.d:     ret

; AX in decimal at DI.
put_dec:
        mov     bx, 10
        xor     cx, cx
.div:   xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     .div
.out:   pop     ax
        add     al, '0'
        stosb
        loop    .out
        ret

REQMAX  equ     520

txt_exit    db  'EXIT=', 0
txt_loaderr db  'LOADERR=', 0

block:
blk_env     dw  0
blk_tail    dw  tail, 0
blk_fcb1    dw  fcb1, 0
blk_fcb2    dw  fcb2, 0

save_sp     dw  0

reqname     times 128 db 0
request     times REQMAX + 1 db 0
program     times 128 db 0
tail        times 130 db 0
result      times 128 db 0
input       times 128 db 0
outtext     times 32 db 0
fcb1        times 37 db 0
fcb2        times 37 db 0
            times 512 db 0
stack_top:
image_end:
