; MEMFREE.COM: reports the largest block of conventional memory that DOS
; could still give, in paragraphs: "FREE=<n>". It first gives back all but
; 4 KiB of its own block, so the figure is what its parent left free.
        org     100h
        cpu     8086

        mov     sp, 1000h
        mov     bx, 100h
        mov     ah, 4Ah
        int     21h
        mov     bx, 0FFFFh
        mov     ah, 48h
        int     21h
        push    bx
        mov     dx, txt_free
        call    puts
        pop     ax
        call    put_dec
        call    crlf
        mov     ax, 4C00h
        int     21h

%include "dosio.inc"

txt_free  db    'FREE=$'
