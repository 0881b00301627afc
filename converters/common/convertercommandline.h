// The command line shared by the converters: three positional arguments and "-word" options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CConverterCommandLine
{
  public:
    // knownOptions: the option words of the program in lower case ("quiet", "boot", "long").
    explicit CConverterCommandLine(std::vector<std::string_view> knownOptions);

    // Takes the arguments left to right. "-word" is an option (any case; unknown words and a lone
    // "-" are ignored); every other argument is positional: input path, header path, variable
    // name, and further ones are ignored.
    void Parse(int argc, const char* const* argv);

    // Nothing but the program name was given.
    bool IsUsageRequest() const { return m_argumentCount == 0; }
    // The program name as given, in capitals, as the banner and the usage text print it.
    const std::string& ProgramName() const { return m_programName; }
    const std::optional<std::string>& InputPath() const { return m_positional[0]; }
    const std::optional<std::string>& HeaderPath() const { return m_positional[1]; }
    const std::optional<std::string>& VariableName() const { return m_positional[2]; }
    bool HasOption(std::string_view word) const;

  private:
    std::vector<std::string_view> m_known;
    std::vector<bool> m_given;
    std::string m_programName;
    std::optional<std::string> m_positional[3];
    int m_argumentCount = 0;
};
