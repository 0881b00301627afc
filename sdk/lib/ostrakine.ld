/* Memory layout of a unit application: code and constants, then initialised data, loaded from
   0x40000000; the uninitialised data and the stack follow and are not part of the image. */
OUTPUT_FORMAT("elf32-m68k")
ENTRY(_start)

SECTIONS
{
    . = 0x40000000;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
        *(.sdata .sdata.*)
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* .sbss .sbss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    . = ALIGN(16);
    . = . + 0x10000;
    __stack_top = .;

    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.got*) *(.rela*) *(.init_array*)
        *(.fini_array*)
    }
}
