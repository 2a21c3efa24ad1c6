; HANG.COM: a DOS program that never ends, for time limits.
        org     100h
forever:
        jmp     forever
