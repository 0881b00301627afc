// The New Project wizard's work on disk: starter files, folders and the project file.
#include "newprojectwriter.h"

#include "nativefs.h"
#include "ostrakineproject.h"
#include "pathhelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace
{

// The starter files as the wizard writes them; "%title%" becomes the project's name.
const char* const kProjectMakefile[] = {
    "################################################################################",
    "# O S T R A K I N E   Project makefile                                         #",
    "################################################################################",
    "################################################################################",
    "",
    "include /Ostrakine.sdk/make/common.mak",
    "",
    "common:",
    "\t@$(MAKE) $(MAKECMDGOALS) -r -R -s -C ..",
};

// With the name "abc" the two placeholders give "APP    := abc.elf" and "OUTDIR :=
// myprojects/abc". The last rule runs make in ./dsp for the header dsp/dsp_code.h that the starter
// main.c includes, so the path must stay the same in both tables.
const char* const kMainMakefile[] = {
    "################################################################################",
    "# O S T R A K I N E  Main makefile                                             #",
    "################################################################################",
    "################################################################################",
    "",
    "APP    := %title%.elf",
    "OUTDIR := myprojects/%title%",
    "",
    "include /Ostrakine.sdk/make/main.mak",
    "",
    "dsp/dsp_code.h::",
    "\t$(call make, ./dsp)",
};

// This text relies on two names from the makefiles: the header dsp/dsp_code.h and the symbol
// dspCode, which the DSP makefile passes to cld2header. Renaming either there means changing it
// here too.
const char* const kMainC[] = {
    "/*******************************************************************************",
    " * O S T R A K I N E   ColdFire C file                                         *",
    " *******************************************************************************",
    " ******************************************************************************/",
    "",
    "#include <stdlib.h>",
    "#include <stdio.h>",
    "#include <rtems.h>",
    "#include <ostrakine.h>",
    "",
    "#include \"dsp/dsp_code.h\"",
    "",
    "/******************************************************************************/",
    "#define WORKSPACE_SIZE\t128*1024",
    "rtems_unsigned32 rtems_workspace_size = WORKSPACE_SIZE;",
    "rtems_unsigned32 rtems_workspace_start[WORKSPACE_SIZE];",
    "/******************************************************************************/",
    "",
    "rtems_boolean work(void)",
    "{",
    "\tint panel, dsp;",
    "",
    "\tTRACE(\"******************************************************************************\\n\")"
    ";",
    "\tTRACE(\"Basic application\\n\");",
    "\tTRACE(\"******************************************************************************\\n\")"
    ";",
    "",
    "\tpanel = panel_init();",
    "\tif (!panel)",
    "\t{",
    "\t\tTRACE(\"ERROR: cannot access the panel.\\n\");",
    "\t\treturn FALSE;",
    "\t}",
    "",
    "\tdsp = dsp_init(1, dspCode);",
    "\tif (!dsp)",
    "\t{",
    "\t\tTRACE(\"ERROR: cannot access the DSP.\\n\");",
    "\t\treturn FALSE;",
    "\t}",
    "",
    "\tpanel_out_lcd_print(panel, 0, 0, \"   Basic App    \");",
    "\tpanel_out_lcd_print(panel, 1, 0, \"                \");",
    "",
    "\tpanel_exit(panel);",
    "\tdsp_exit(dsp);",
    "",
    "\treturn TRUE;",
    "}",
    "",
    "rtems_task rtems_main(rtems_task_argument ignored)",
    "{",
    "\twork();",
    "\trtems_task_delete(RTEMS_SELF);",
    "}",
};

// OUTDIR is the main makefile's directory with /dsp added, so both tables must keep the same stem.
const char* const kDspMakefile[] = {
    "################################################################################",
    "# O S T R A K I N E   DSP makefile                                             #",
    "################################################################################",
    "################################################################################",
    "",
    "DSPAPP     := main.cld",
    "OUTDIR     := myprojects/%title%/dsp",
    "EXTRAGOALS := dsp_code.h",
    "",
    "include /Ostrakine.sdk/make/maindsp.mak",
    "",
    "dsp_code.h : $(DSPAPP)",
    "\t$(call cld2header, dspCode)",
};

// A program that only branches to itself. The table holds no "%title%", so every project gets the
// same text; the doubled backslashes are C++ escapes and reach the file as single ones.
const char* const kDspMainAsm[] = {
    ";*******************************************************************************",
    "; O S T R A K I N E   DSP Assembler file                                       *",
    ";*******************************************************************************",
    ";*******************************************************************************",
    "",
    "\tnolist",
    "\tpage\t255,0",
    "\topt\tMU,S,CC,CEX,MEX,MD",
    "\tlist",
    "",
    "\tnolist",
    "\tinclude\t\"SDK\\include\\dsp\\dsp_equ.asm\"",
    "\tlist",
    "",
    "",
    ";*******************************************************************************",
    "\torg\tP:$000100",
    "",
    "Start:",
    "\tBRA\tStart",
    "",
    "",
    "\tend\tStart",
};

// N is deduced from the table, so a line can be added to or taken from a table without a count to
// keep in step.
template <size_t N> std::vector<std::string> Lines(const char* const (&table)[N])
{
    return std::vector<std::string>(std::begin(table), std::end(table));
}

// The search goes on behind the inserted text, so a replacement that itself contains from is not
// expanded again and the loop ends. From must not be empty: an empty string is found at every
// position and the loop would never finish.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Undoes what a failed creation made, newest first: files are unlinked, folders removed while
// empty (a folder that something else filled meanwhile stays).
void RemoveAll(const std::vector<std::string>& files, const std::vector<std::string>& folders)
{
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        ::unlink(NativePath(*it).c_str());
    // Parents were recorded before their children, so going backwards removes "prj" and "dsp"
    // before the project folder that holds them. The files must be gone first, since rmdir refuses
    // a folder with content. A call that fails is passed over and the rest are still tried.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        ::rmdir(NativePath(*it).c_str());
}

} // namespace

// Recurses up to the nearest existing folder and makes the missing ones on the way back. With only
// "/a" present, "/a/b/c" first makes "/a/b", then "/a/b/c", and created receives them in that
// order. After a failure the folders already made stay on disk and in created; removing them is
// the caller's task.
bool CreateDirectoryPath(const std::string& path, std::vector<std::string>* created)
{
    if (path.empty())
        return false;
    if (IsDirectoryPath(path))
        return true;
    const std::string parent = GetPathDirectory(path);
    // The first two tests end the recursion where a path has no parent or is its own parent.
    if (!parent.empty() && parent != path && !IsDirectoryPath(parent) &&
        !CreateDirectoryPath(parent, created))
        return false;
    // A folder that someone else makes between the check above and this call gives false too, so
    // created never lists a folder that was not made here.
    if (::mkdir(NativePath(path).c_str(), 0777) != 0)
        return false;
    if (created)
        created->push_back(path);
    return true;
}

bool WriteTemplateFile(const std::string& path, const std::string& title,
                       const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += ReplaceAll(line, "%title%", title) + "\r\n";
    const std::string native = NativePath(path);
    // O_CREAT with O_EXCL checks and creates in one step. Past this point the file is known to be
    // this call's own, which is what permits the unlink below.
    const int fd =
        ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = nativefs::WriteFull(fd, bytes.data(), bytes.size());
    // The close stands before "&& ok" so that the descriptor is released even after a failed
    // write; an error that only close reports counts as a failure too.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(native.c_str());
    return ok;
}

bool CNewProjectWriter::IsValidProjectName(const std::string& name)
{
    // "." and ".." are compared as whole names, so "..a" passes while "a/b" and "a\b" do not.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

const std::vector<CNewProjectWriter::StarterFile>& CNewProjectWriter::GetStarterFiles()
{
    // Built at the first call and shared from then on, so the returned reference stays valid. The
    // folders in these paths must exist before writing, because WriteTemplateFile makes none.
    static const std::vector<StarterFile> files = {
        {"prj/makefile", Lines(kProjectMakefile)},
        {"makefile", Lines(kMainMakefile)},
        {"main.c", Lines(kMainC)},
        {"dsp/makefile", Lines(kDspMakefile)},
        {"dsp/main.asm", Lines(kDspMainAsm)},
    };
    return files;
}

std::vector<CProjectItem> CNewProjectWriter::GetStarterItems(const std::string& fileName)
{
    // The file paths start with "..\" because the project file lies in "prj", one level below
    // main.c. SerializeProject skips the root but counts it: these six items are stored as
    // ItemCount 6 with sections Item1 to Item5.
    return {
        {CProjectItem::Root, "/", fileName},
        {CProjectItem::Folder, "/dsp", "..\\dsp"},
        {CProjectItem::File, "/dsp/makefile", "..\\dsp\\makefile"},
        {CProjectItem::File, "/dsp/main.asm", "..\\dsp\\main.asm"},
        {CProjectItem::File, "/makefile", "..\\makefile"},
        {CProjectItem::File, "/main.c", "..\\main.c"},
    };
}

// Each step runs only while ok holds and records what it made in folders or files, so one rollback
// at the end serves a failure at any step.
CNewProjectWriter::Result CNewProjectWriter::CreateProject(COstrakineProject& project,
                                                           const std::string& location,
                                                           const std::string& name)
{
    if (!IsValidProjectName(name))
        return InvalidName;
    struct stat info = {};
    // lstat does not follow links, so even a link that points nowhere counts as existing. An empty
    // location gets the same result.
    if (location.empty() || ::lstat(NativePath(location).c_str(), &info) == 0)
        return LocationExists;

    std::vector<std::string> folders;
    std::vector<std::string> files;
    const std::string fileName = name + ".osp";
    const std::string previousPath = project.GetPathName();
    project.SetPathName(JoinPath(location, fileName));
    // The location's parent may be made too; the location itself must be new, so that a
    // folder that appeared meanwhile is never filled.
    const std::string parent = GetPathDirectory(location);
    bool ok = parent.empty() || parent == location || CreateDirectoryPath(parent, &folders);
    if (ok) {
        // Plain mkdir is used because CreateDirectoryPath returns true for an existing folder,
        // which would let the starter files go into a foreign one.
        ok = ::mkdir(NativePath(location).c_str(), 0777) == 0;
        if (ok)
            folders.push_back(location);
        else if (errno == EEXIST) {
            // Here folders holds at most the parents made above, not the location, so the folder
            // that appeared meanwhile is left alone.
            RemoveAll(files, folders);
            return LocationExists;
        }
    }
    ok = ok && CreateDirectoryPath(JoinPath(location, "prj"), &folders) &&
         CreateDirectoryPath(JoinPath(location, "dsp"), &folders);
    for (const StarterFile& file : GetStarterFiles()) {
        if (!ok)
            break;
        const std::string path = JoinPath(location, file.path);
        // A path is recorded only after success: a failed call has removed its own half-written
        // file, or found one that is not ours to delete.
        ok = WriteTemplateFile(path, name, file.lines);
        if (ok)
            files.push_back(path);
    }
    if (ok) {
        const std::string projectFile = JoinPath(JoinPath(location, "prj"), fileName);
        project.SetPathName(projectFile);
        // The project file goes into a folder made just now; it is new there.
        ok = !PathExists(projectFile) &&
             project.CreateProjectFile(projectFile, GetStarterItems(fileName));
        // Checked even when the save failed, since a partly written file must be listed as well;
        // otherwise it would keep "prj" from being empty and the rollback could not remove the
        // folders.
        if (PathExists(projectFile))
            files.push_back(projectFile);
        // CreateProjectFile has already moved the items into the project, so they are dropped here
        // along with the files they name.
        if (!ok)
            project.GetItemList().clear();
    }
    if (!ok) {
        RemoveAll(files, folders);
        project.SetPathName(previousPath);
        return Failed;
    }
    return Created;
}
