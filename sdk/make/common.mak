################################################################################
# O S T R A K I N E   Common make definitions                                  #
################################################################################
# Included by every makefile of a project. Defines where the kit lies, the tools,
# the build mode and the make functions `make` and `cld2header`.
################################################################################

# The kit's root is the folder above this file, as the including makefile named
# it ("/Ostrakine.sdk").
SDK := $(patsubst %/make/common.mak,%,$(filter %/make/common.mak,$(MAKEFILE_LIST)))

# Build products go below this root, in the folder that a makefile's OUTDIR names:
# the user's own data folder, which every user may write, unless the environment
# names another one.
ifeq ($(filter /%,$(OSTRAKINE_OUTPUT)),)
ifneq ($(filter /%,$(XDG_DATA_HOME)),)
OSTRAKINE_OUTPUT := $(XDG_DATA_HOME)/ostrakine
else
OSTRAKINE_OUTPUT := $(HOME)/.local/share/ostrakine
endif
endif

CF_CC    := m68k-linux-gnu-gcc
CF_FLAGS := -mcpu=5307 -fno-show-column -fno-diagnostics-show-caret -fno-pic \
            -fno-pie -ffreestanding -fno-asynchronous-unwind-tables -Wall \
            -I$(SDK)/include
DSP_ASM  := $(SDK)/bin/dsp/asm56300
CLD2HDR  := $(SDK)/bin/cld2hdr

# "release" among the goals builds the release form, anything else the debug form.
ifneq ($(filter release,$(MAKECMDGOALS)),)
MODE := release
CF_MODEFLAGS := -O2 -DNDEBUG
else
MODE := debug
CF_MODEFLAGS := -O0 -g -DDEBUG
endif

CLEANING   := $(filter clean,$(MAKECMDGOALS))
REBUILDING := $(filter rebuild,$(MAKECMDGOALS))

# $(call make, folder): runs make in the folder with the same goals.
define make
@$(MAKE) $(MAKECMDGOALS) -r -R -s -C $(strip $(1))
endef

# $(call cld2header, name): turns the DSP object (the rule's first prerequisite)
# into the C header that the rule makes, with the program as the array "name".
define cld2header
@echo Generating \"$(abspath $@)\"
@$(CLD2HDR) $< $@ $(strip $(1)) -quiet
endef

# A makefile that includes this file alone (the project file's folder) hands
# every goal on through its rule "common".
ifeq ($(OSTRAKINE_MAKEFILE),)
.DEFAULT_GOAL := common
.PHONY: debug release rebuild clean all
debug release rebuild clean all: common ; @:
endif
