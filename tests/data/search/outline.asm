IF DEBUG
ELSE
ENDIF
IFDEF X
ELSEIF1
IFX
main PROC near
foo proc
bar cProc
procx db 0 ; proc
point STRUC
; a comment
