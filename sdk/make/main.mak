################################################################################
# O S T R A K I N E   ColdFire application rules                               #
################################################################################
# Set before including: APP (the ELF file's name) and OUTDIR (the output folder
# below the output root). Every C file (.c) and assembler file (.S) of the
# folder is compiled and linked with the kit's start-up code and library.
################################################################################

OSTRAKINE_MAKEFILE := main
include $(dir $(lastword $(MAKEFILE_LIST)))common.mak

OUTPATH := $(OSTRAKINE_OUTPUT)/$(OUTDIR)/$(MODE)
OBJDIR  := $(OUTPATH)/obj
TARGET  := $(OUTPATH)/$(APP)

C_SRCS  := $(wildcard *.c)
S_SRCS  := $(wildcard *.S)
OBJS    := $(C_SRCS:%.c=$(OBJDIR)/%.o) $(S_SRCS:%.S=$(OBJDIR)/%.o)
DEPS    := $(OBJS:.o=.d)

# Folders with a makefile of their own (the DSP part) are cleaned with the
# application.
SUBDIRS ?= $(patsubst %/makefile,%,$(wildcard dsp/makefile))

.PHONY: debug release all rebuild clean

ifneq ($(REBUILDING),)
# Rebuild All: clean, then build afresh in a second run.
debug release all: ; @:
rebuild:
	@$(MAKE) $(MODE) clean -r -R -s
	@$(MAKE) $(MODE) -r -R -s
else ifneq ($(CLEANING),)
debug release all: ; @:
clean:
	@echo Cleaning \"$(abspath $(OUTPATH))\"
	@rm -rf $(OUTPATH)
	@$(foreach d,$(SUBDIRS),$(MAKE) $(MAKECMDGOALS) -r -R -s -C $(d) &&) true
else
.DEFAULT_GOAL := debug
debug release all: $(TARGET)

$(TARGET): $(OBJS) $(SDK)/lib/crt0_$(MODE).o $(SDK)/lib/libostrakine.a
	@echo Generating \"$(abspath $@)\"
	@$(CF_CC) $(CF_FLAGS) -nostdlib -static -no-pie -Wl,--no-warn-rwx-segments,--build-id=none \
		-T $(SDK)/lib/ostrakine.ld $(SDK)/lib/crt0_$(MODE).o $(OBJS) \
		-L$(SDK)/lib -lostrakine -o $@

$(OBJDIR)/%.o: %.c
	@echo Compiling \"$(abspath $<)\"
	@$(CF_CC) $(CF_FLAGS) $(CF_MODEFLAGS) -c $(abspath $<) -o $@

$(OBJDIR)/%.o: %.S
	@echo Assembling \"$(abspath $<)\"
	@$(CF_CC) $(CF_FLAGS) $(CF_MODEFLAGS) -c $(abspath $<) -o $@

# Headers that do not exist yet (the DSP header) stay in the dependencies, so
# that the project makefile's rule for them runs before the compiler needs them. Only
# the object depends on the headers: the dependency file itself is made again only when
# its source changes.
$(OBJDIR)/%.d: %.c
	@mkdir -p $(OBJDIR)
	@echo Generating dependencies for \"$(abspath $<)\"
	@$(CF_CC) $(CF_FLAGS) $(CF_MODEFLAGS) -MM -MG -MT $(OBJDIR)/$*.o $< -MF $@

$(OBJDIR)/%.d: %.S
	@mkdir -p $(OBJDIR)
	@echo Generating dependencies for \"$(abspath $<)\"
	@$(CF_CC) $(CF_FLAGS) $(CF_MODEFLAGS) -MM -MG -MT $(OBJDIR)/$*.o $< -MF $@

-include $(DEPS)
endif
