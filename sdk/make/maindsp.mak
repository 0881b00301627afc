################################################################################
# O S T R A K I N E   DSP program rules                                        #
################################################################################
# Set before including: DSPAPP (the DSP object, ".cld"), OUTDIR (the output
# folder below the output root) and EXTRAGOALS (files made from the object, such
# as the C header). Every DSP assembler file (.asm) of the folder is assembled
# into the absolute object.
################################################################################

OSTRAKINE_MAKEFILE := dsp
include $(dir $(lastword $(MAKEFILE_LIST)))common.mak

OUTPATH  := $(OSTRAKINE_OUTPUT)/$(OUTDIR)
ASM_SRCS := $(wildcard *.asm)

.PHONY: debug release all rebuild clean

ifneq ($(REBUILDING),)
debug release all: ; @:
rebuild:
	@$(MAKE) $(MODE) clean -r -R -s
	@$(MAKE) $(MODE) -r -R -s
else ifneq ($(CLEANING),)
debug release all: ; @:
clean:
	@echo Cleaning \"$(abspath $(OUTPATH))\"
	@rm -rf $(OUTPATH) $(DSPAPP) $(EXTRAGOALS)
else
.DEFAULT_GOAL := debug
debug release all: $(DSPAPP) $(EXTRAGOALS)

$(DSPAPP): $(ASM_SRCS)
	@mkdir -p $(OUTPATH)
	@$(foreach f,$^,echo DSP Assembling \"$(abspath $(f))\" &&) true
	@$(DSP_ASM) -a -b$@ -l$(OUTPATH)/$(basename $(notdir $@)).lst -I$(SDK)/include/dsp $^
endif
