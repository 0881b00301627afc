	move	x:(r0)+,a	; comment
	dc	$FF,%1010
include 'dsp_equ.asm'
loop: jcc loop
"unterminated
