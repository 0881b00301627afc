// Sets a machine up for the kit: the machine's settings (Cygwin mounts and the kit's version) and
// the kit's root "/Ostrakine.sdk", adding only what is missing and never replacing what is there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RegHiveTree;

class CKitSetup
{
  public:
    // The machine's mount table and the key of the kit's version.
    static constexpr const char* MountsKey = "Software\\Cygnus Solutions\\Cygwin\\mounts v2";
    static constexpr const char* CompanyKey = "Software\\Pellwick";
    // The path by which the generated makefiles include the kit's make files.
    static constexpr const char* KitRoot = "/Ostrakine.sdk";

    // kitFolder: the kit's folder (holding make/common.mak); version: the kit's version number.
    CKitSetup(std::string kitFolder, uint32_t version, std::string kitRoot = KitRoot);

    // Makes the kit's root a link to the kit folder when nothing is there; a kit, or a link to
    // anything else, stays as it is.
    void MakeKitRoot();
    // Adds to the machine's settings what is missing of the mounts "/" and the kit's root, the
    // cygdrive prefix and the kit's version. Values already there stay.
    void CompleteMachineSettings();
    // Brings the user's settings up to date with the machine, as ostrastart does.
    void CompleteUserSettings();

    // Whether the machine needs nothing more: something is at the kit's root and the machine's
    // settings hold every value that CompleteMachineSettings adds. Changes nothing.
    bool MachineComplete() const;

    // True when the machine's settings or the kit's root still lack something that only a user
    // with more rights can add.
    bool NeedsMoreRights() const { return m_needsRights; }
    // What was changed, one line each; empty when everything was already in place.
    const std::vector<std::string>& Done() const { return m_done; }
    // What could not be set up, one line each, with the reason.
    const std::vector<std::string>& Problems() const { return m_problems; }

    // Whether the folder is a kit: it holds the make include file of every project.
    static bool IsKit(const std::string& folder);

  private:
    // Adds the missing values to the machine's tree; the names of what it added.
    std::vector<std::string> AddMissing(RegHiveTree& machine) const;

    std::string m_kitFolder;
    uint32_t m_version;
    std::string m_kitRoot;
    bool m_needsRights = false;
    std::vector<std::string> m_done;
    std::vector<std::string> m_problems;
};
