; startup code
_start	proc	near
	call	main_loop
_start	endp
main_loop PROC FAR ; the loop
	ret
main_loop ENDP
process proc
notaproc:
	mov ax, proc_table
