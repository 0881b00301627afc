// The windowed layer's own texts and the program's hook into them.
#include "afxstrings.h"

namespace
{
// Built on first use, so a source may be set even while other files' static objects are being
// constructed. The reference lets SetAfxStringSource assign to the same object that AfxLoadString
// reads.
std::function<const char*(UINT)>& Source()
{
    static std::function<const char*(UINT)> source;
    return source;
}

// Gives nullptr for an id without a text here, such as AFX_IDS_IDLEMESSAGE; AfxLoadString turns
// that into an empty string.
const char* LayerText(UINT id)
{
    switch (id) {
    case AFX_IDS_OPENFILE:
        return "Open";
    case AFX_IDS_SAVEFILE:
    case AFX_IDS_SAVEFILECOPY:
        return "Save As";
    case AFX_IDS_ALLFILTER:
        return "All Files (*.*)";
    case AFX_IDS_UNTITLED:
        return "Untitled";
    case AFX_IDP_FAILED_TO_OPEN_DOC:
        return "Failed to open document.";
    case AFX_IDP_FAILED_TO_SAVE_DOC:
        return "Failed to save document.";
    case AFX_IDP_ASK_TO_SAVE:
        return "Save changes to %1?";
    case AFX_IDP_FAILED_TO_CREATE_DOC:
        return "Failed to create empty document.";
    case AFX_IDP_PARSE_INT:
        return "Please enter an integer.";
    case AFX_IDP_PARSE_INT_RANGE:
        return "Please enter an integer between %1 and %2.";
    default:
        return nullptr;
    }
}
} // namespace

std::string AfxLoadString(UINT id)
{
    if (Source()) {
        // The answer is copied into the returned string, so the pointer only has to stay valid
        // until then.
        const char* text = Source()(id);
        if (text != nullptr && *text != '\0')
            return text;
    }
    const char* text = LayerText(id);
    return text ? text : std::string();
}

std::string AfxFormatString1(UINT id, const std::string& arg)
{
    std::string text = AfxLoadString(id);
    size_t pos = text.find("%1");
    if (pos == std::string::npos)
        pos = text.find("%s");
    // Both markers are two characters long. Only one replacement is made, so a "%1" inside arg
    // stays: "Save changes to %1?" with "a%1" gives "Save changes to a%1?".
    if (pos != std::string::npos)
        text.replace(pos, 2, arg);
    return text;
}

std::string AfxFormatString2(UINT id, const std::string& arg1, const std::string& arg2)
{
    std::string text = AfxLoadString(id);
    // One pass, so that a "%2" inside the first argument stays as it is.
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each occurrence of a marker is replaced, unlike in AfxFormatString1. A "%" at the very
        // end or before another character is copied as it is.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            result += text[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

void SetAfxStringSource(std::function<const char*(UINT)> source)
{
    // Replaces the earlier source; an empty function brings back the layer's own texts.
    Source() = std::move(source);
}
