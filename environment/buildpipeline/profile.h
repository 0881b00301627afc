// One build configuration: the program that a build runs and the arguments that it passes.
#pragma once

#include <string>

class CProfile
{
  public:
    CProfile() = default;
    CProfile(const CProfile&) = default;
    CProfile& operator=(const CProfile&) = default;
    virtual ~CProfile() = default;

    void SetCommandLine(const std::string& programPath, const std::string& arguments);
    std::string GetPath() const { return m_path; }
    std::string GetArgs() const { return m_args; }

  private:
    std::string m_path;
    std::string m_args;
};
