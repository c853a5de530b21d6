; OPENNAME.COM, a DOS program that opens files as any DOS program does and
; tells which file each name found. It reads NAMES.LST in the current
; directory (one name a line, CR LF or LF ended, blanks kept), opens each
; name for reading through INT 21h AH=3Dh and writes one line per name to
; OPENED.TXT: the first bytes of the file opened (at most 8), or "none"
; when the open or the read failed. Build: nasm -f bin -o OPENNAME.COM
        org 100h
start:
        mov dx, list_name
        mov ax, 3D00h
        int 21h
        jc quit
        mov bx, ax
        mov cx, 60000
        mov dx, list
        mov ah, 3Fh
        int 21h
        mov si, list
        add si, ax
        mov byte [si], 0
        mov ah, 3Eh
        int 21h
        mov dx, out_name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc quit
        mov [out_handle], ax
        mov si, list
next_line:
        cmp byte [si], 0
        je quit
        mov di, si
find_end:
        mov al, [di]
        cmp al, 0
        je got_end
        cmp al, 10
        je got_end
        cmp al, 13
        je got_end
        inc di
        jmp find_end
got_end:
        mov [line_end], al
        mov bp, di              ; where the line ends
        mov byte [di], 0
        mov dx, si
        mov ax, 3D00h
        int 21h
        jc not_found
        mov bx, ax
        mov cx, 8
        mov dx, tag
        mov ah, 3Fh
        int 21h
        jc read_failed
        mov [tag_size], ax
        mov ah, 3Eh
        int 21h
        mov cx, [tag_size]
        mov dx, tag
        call write
        jmp line_done
read_failed:
        mov ah, 3Eh
        int 21h
not_found:
        mov cx, 4
        mov dx, none
        call write
line_done:
        mov cx, 2
        mov dx, crlf
        call write
        cmp byte [line_end], 0
        je quit
        mov si, bp
skip_breaks:
        inc si
        mov al, [si]
        cmp al, 10
        je skip_breaks
        cmp al, 13
        je skip_breaks
        jmp next_line
quit:
        mov bx, [out_handle]
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

; Writes CX bytes at DX to the output.
write:
        mov bx, [out_handle]
        mov ah, 40h
        int 21h
        ret

list_name  db "NAMES.LST", 0
out_name   db "OPENED.TXT", 0
none       db "none"
crlf       db 13, 10
out_handle dw 0
tag_size   dw 0
line_end   db 0
tag        times 8 db 0
list:
