; DOSFAIL.COM: a DOS test archiver that lists, as DOSARC does, and refuses
; everything else: asked anything but -v..., it says why in lines of its
; own (the last names what it was asked) and ends with exit code 4.
        org     100h
        cpu     8086

        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
.skip:  jcxz    .refuse
        cmp     byte [si], ' '
        jne     .first
        inc     si
        dec     cx
        jmp     .skip
.first: cmp     cx, 2
        jb      .refuse
        cmp     word [si], 'v' * 256 + '-'
        jne     .refuse
        mov     dx, listing
        call    puts
        mov     ax, 4C00h
        int     21h

.refuse:
        mov     dx, refusal
        call    puts
        mov     cl, [80h]
        xor     ch, ch
        mov     dx, 81h
        call    write_out
        call    crlf
        mov     ax, 4C04h
        int     21h

%include "dosio.inc"

refusal db      'DOSFAIL  Test archiver for DOS sessions', 13, 10
        db      'DOSFAIL error 4: the archive is locked; nothing was changed', 13, 10
        db      'DOSFAIL was asked: $'
listing db      'DOSFAIL  Test archiver for DOS sessions', 13, 10
        db      13, 10
        db      ' Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name', 13, 10
        db      ' ------  ------   ----  -----   ----    ----   -------- ----  ----', 13, 10
        db      '    1234  Stored    1234   0%  01-02-95  10:20  1a2b3c4d --w-  README.TXT', 13, 10
        db      '    5678  DeflatN   2100  63%  01-02-95  10:21  5e6f7a8b --w-  SRC/MAIN.C', 13, 10
        db      ' ------          ------  ---                                   -------', 13, 10
        db      '    6912            3334  52%                                        2', 13, 10
        db      '$'
