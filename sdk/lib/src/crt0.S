/* Start-up code of a unit application. The three words before the entry point tell the unit
   what it loads: the build marker (debug or release), the model and operating-system build, and a
   reserved word. The image builder reads them at entry - 12 and entry - 8. */
#ifndef APP_MARKER
#error "APP_MARKER must name the build marker"
#endif

    .section .text.start, "ax"
    .globl _reset
_reset:
    bra.w   _start
    .long   APP_MARKER
    .long   (APP_OS_BUILD << 8) | APP_MODEL
    .long   0

    .globl  _start
_start:
    lea     __stack_top, %sp
    /* Clear the uninitialised data. */
    lea     __bss_start, %a0
    lea     __bss_end, %a1
1:  cmpa.l  %a1, %a0
    bcc.s   2f
    clr.l   (%a0)+
    bra.s   1b
2:  clr.l   -(%sp)
    jsr     rtems_main
3:  bra.s   3b

    .section .note.GNU-stack, "", %progbits
