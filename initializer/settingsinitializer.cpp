// Brings the current user's settings up to date with the kit installed on the machine.
#include "settingsinitializer.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>

#include "registrystore.h"
#include "userfolders.h"

namespace
{

// A version value is read as 4 bytes whatever its type; a shorter one fills the low bytes.
std::optional<uint32_t> ReadVersion(const RegKeyNode& key)
{
    const RegValue* value = key.FindValue("Version");
    if (!value || value->data.size() > 4)
        return std::nullopt;
    uint8_t bytes[4] = {0, 0, 0, 0};
    std::memcpy(bytes, value->data.data(), value->data.size());
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
           (uint32_t{bytes[3]} << 24);
}

} // namespace

int CSettingsInitializer::Run()
{
    // Steps 1, 2 and 4 read the machine's hive; nothing is changed before they all hold.
    std::optional<RegHiveTree> machine = registry::Load(RegHive::LocalMachine);
    const RegKeyNode* mount = machine ? machine->Root().FindKey(KitMountKey) : nullptr;
    if (!mount)
        return InitNoKitMount;
    const RegKeyNode* company = machine->Root().FindKey(CompanyKey);
    if (!company)
        return InitNoMachineKey;
    const std::optional<uint32_t> machineVersion = ReadVersion(*company);

    // Steps 3 and 5 to 7 change the user's hive in one locked update, so that a program that
    // writes its own settings meanwhile loses nothing and a crash leaves the old hive.
    const std::string output = userfolders::OutputFolder();
    bool edited = false;
    bool changed = false;
    auto edit = [&](RegHiveTree& user) {
        edited = true;
        RegKeyNode* userCompany = user.Root().FindKey(CompanyKey);
        if (!userCompany) {
            userCompany = &user.Root().CreateKey(CompanyKey);
            changed = true;
        }
        // Without the machine's version the user's key is made, and nothing else changes.
        if (!machineVersion)
            return changed;

        const uint32_t userVersion = ReadVersion(*userCompany).value_or(0);
        if (userVersion != *machineVersion) {
            // The user's own mounts and keyboard map belong to the kit that was installed before.
            if (RegKeyNode* mounts = user.Root().FindKey(UserMountsKey)) {
                mounts->DeleteKey("/gcc-m68k");
                mounts->DeleteKey("/Ostrakine.sdk");
            }
            if (RegKeyNode* ui = userCompany->FindKey(UserInterfaceKey))
                ui->DeleteKey(KeyboardKey);
            userCompany->SetValue("Version", RegValue::Dword(*machineVersion));
            changed = true;
        }

        if (!userCompany->FindKey(ToolkitSettingsKey)) {
            RegKeyNode& settings = userCompany->CreateKey(ToolkitSettingsKey);
            changed = true;
            // The toolkit's file dialogs start where the builds put the applications: the
            // user's output folder (the kit's folder, where products landed on the original
            // system, is not the user's to write). Without a home folder, the kit's folder.
            if (!output.empty()) {
                settings.SetValue("apppath", RegValue::String(output));
                settings.SetValue("midipath", RegValue::String(output));
                return changed;
            }
            const RegValue* native = mount->FindValue("native");
            if (native && native->data.size() <= NativePathRoom) {
                RegValue folder{REG_SZ, native->data};
                if (folder.data.empty() || folder.data.back() != 0)
                    folder.data.push_back(0);
                settings.SetValue("apppath", folder);
                settings.SetValue("midipath", folder);
            }
        }
        return changed;
    };

    const bool written = registry::Update(RegHive::CurrentUser, edit);
    // The folder that the dialogs start in is there before the first build.
    if (written && !output.empty()) {
        std::error_code error;
        std::filesystem::create_directories(output, error);
    }
    if (!edited || (changed && !written))
        return InitNoUserKey;
    if (!machineVersion)
        return InitNoMachineVersion;
    return InitOk;
}
