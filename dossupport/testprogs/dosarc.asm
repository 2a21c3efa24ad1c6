; DOSARC.COM: a DOS test archiver. It records its command tail in
; C:\DOSARC.TXT and prints, whatever it is asked, the listing of a
; two-member archive in the form of PKZIP's -vb.
        org     100h
        cpu     8086

        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, record
        int     21h
        jc      .list
        mov     bx, ax
        mov     cl, [80h]
        xor     ch, ch
        mov     dx, 81h
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.list:  mov     dx, listing
        call    puts
        mov     ax, 4C00h
        int     21h

%include "dosio.inc"

record  db      'C:\DOSARC.TXT', 0
listing db      'DOSARC  Test archiver for DOS sessions', 13, 10
        db      13, 10
        db      ' Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name', 13, 10
        db      ' ------  ------   ----  -----   ----    ----   -------- ----  ----', 13, 10
        db      '    1234  Stored    1234   0%  01-02-95  10:20  1a2b3c4d --w-  README.TXT', 13, 10
        db      '    5678  DeflatN   2100  63%  01-02-95  10:21  5e6f7a8b --w-  SRC/MAIN.C', 13, 10
        db      ' ------          ------  ---                                   -------', 13, 10
        db      '    6912            3334  52%                                        2', 13, 10
        db      '$'
