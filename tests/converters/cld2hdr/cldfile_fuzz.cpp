// Fuzz target of the CLD reader: any bytes are loaded in both forms, and whatever is accepted
// is written into memory in every form, so that a read past the file shows up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cldfile.h"
#include "dspheaderwriter.h"
#include "headerfile.h"

namespace
{

// Repeated sections may stand for billions of words; such files are read but not written out.
uint64_t WordsToWrite(const CCldFile& cld)
{
    uint64_t words = 0;
    for (const CldSectionHeader& s : cld.Sections())
        words += s.IsRepeated() ? s.blockLength : s.size;
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::FILE* devNull = std::fopen("/dev/null", "w");
    for (CldForm form : {CldForm::Normal, CldForm::Boot}) {
        CCldFile cld;
        if (cld.Load(data, size, form) != CldStatus::Ok || WordsToWrite(cld) > (1u << 16))
            continue;
        for (DspWordMode mode : {DspWordMode::Chars, DspWordMode::Longs}) {
            CDspHeaderWriter writer(mode, devNull);
            std::string text;
            CHeaderFile file;
            file.CaptureTo(&text);
            if (form == CldForm::Normal)
                writer.WriteDspForm(cld, file, "fuzz.h", "fuzz");
            else
                writer.WriteBootForm(cld, file, "fuzz.h", "fuzz");
            file.Close();
        }
    }
    return 0;
}
