; TAILECHO.COM: a DOS test program that shows how it was started.
;   TAIL=[<command tail>]       the tail exactly as received
;   FCB1=[<11 characters>]      the first FCB of the prefix, as parsed
;   SELF=<path>                 the path DOS loaded it from
;   INT0=<segment>:<offset>     the divide-error vector while it runs
;   XMS=<0|1>                   whether an XMS driver is present
;   READ=<n>                    bytes read from standard input (with TAILREAD set)
; With TAILOUT set, the report goes into that file instead of standard output.
; It ends with the exit code in the environment variable TAILEXIT (else 0).
        org     100h
        cpu     8086

        mov     si, name_out
        call    getenv
        jc      .screen
        mov     si, di
        mov     di, pathbuf
.outnm: mov     al, [es:si]
        mov     [di], al
        inc     si
        inc     di
        or      al, al
        jnz     .outnm
        push    ds
        pop     es
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, pathbuf
        int     21h
        jc      .screen
        mov     bx, ax
        push    bx
        mov     ah, 46h
        mov     cx, 1
        int     21h
        pop     bx
        mov     ah, 3Eh
        int     21h
.screen:
        push    ds
        pop     es
        mov     dx, txt_tail
        call    puts
        mov     cl, [80h]
        xor     ch, ch
        mov     dx, 81h
        call    write_out
        mov     dx, txt_close
        call    puts

        mov     dx, txt_fcb
        call    puts
        mov     cx, 11
        mov     dx, 5Dh
        call    write_out
        mov     dx, txt_close
        call    puts

        ; the program's path follows the environment's final empty entry
        ; and a word count
        mov     dx, txt_self
        call    puts
        mov     es, [2Ch]
        xor     di, di
.scan:  cmp     word [es:di], 0
        je      .end
        inc     di
        jmp     .scan
.end:   add     di, 4
        mov     si, di
        mov     di, pathbuf
.cp:    mov     al, [es:si]
        inc     si
        or      al, al
        jz      .cpd
        mov     [di], al
        inc     di
        cmp     di, pathbuf + 127
        jb      .cp
.cpd:   mov     byte [di], '$'
        push    ds
        pop     es
        mov     dx, pathbuf
        call    puts
        call    crlf

        mov     dx, txt_int0
        call    puts
        mov     ax, 3500h
        int     21h
        push    bx
        mov     ax, es
        call    put_hex4
        mov     dx, txt_colon
        call    puts
        pop     ax
        call    put_hex4
        call    crlf

        mov     dx, txt_xms
        call    puts
        mov     ax, 4300h
        int     2Fh
        cmp     al, 80h
        mov     ax, 1
        je      .xms
        xor     ax, ax
.xms:   call    put_dec
        call    crlf

        mov     si, name_read
        call    getenv
        push    ds
        pop     es
        jc      .noread
        mov     ah, 3Fh
        xor     bx, bx
        mov     cx, 16
        mov     dx, pathbuf
        int     21h
        jnc     .got
        xor     ax, ax
.got:   push    ax
        mov     dx, txt_read
        call    puts
        pop     ax
        call    put_dec
        call    crlf
.noread:
        mov     si, name_exit
        call    getenv
        mov     al, 0
        jc      .quit
        call    get_dec
.quit:  mov     ah, 4Ch
        int     21h

%include "dosio.inc"

txt_tail  db    'TAIL=[$'
txt_close db    ']', 13, 10, '$'
txt_fcb   db    'FCB1=[$'
txt_self  db    'SELF=$'
txt_int0  db    'INT0=$'
txt_colon db    ':$'
txt_read  db    'READ=$'
name_exit db    'TAILEXIT=', 0
name_read db    'TAILREAD=', 0
name_out  db    'TAILOUT=', 0
txt_xms   db    'XMS=$'
pathbuf   times 130 db 0
