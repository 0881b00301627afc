// Tests of the MIDI application file.
#include "midifile.h"

#include <gtest/gtest.h>

TEST(MidiFileTest, Placeholder)
{
}
