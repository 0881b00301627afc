/* Lays out a small ColdFire application for the toolkit's tests: the program starts at
   APP_ORIGIN (0x40000000 for an application, 0 for boot code) with four header words, of which
   the second is the build marker and the third the model/build word, so that they lie 12 and 8
   bytes before the entry point, as the unit's loader expects. Read-only data goes into .text so
   that every loaded byte lies in a section that is allocated and executable or writable. */
ENTRY(_start)

SECTIONS
{
    . = APP_ORIGIN;
    .text : {
        LONG(0)
        LONG(APP_MARKER)
        LONG(APP_MODEL_WORD)
        LONG(0)
        KEEP(*(.text.start))
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
    }
    .data ALIGN(16) : {
        *(.data .data.*)
        KEEP(*(.data.pad))
        . = ALIGN(4);
    }
    .bss : {
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
    }
    /DISCARD/ : { *(.eh_frame) *(.note.*) }
}
