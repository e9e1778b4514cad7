/*
 * Builds paths from the folder box text and checks them against the disc's folder. folderPath only
 * joins texts; openPath, discFolders and missingSubFolders resolve them through resolvePath, and
 * openPath uses inside to reject a path that ends up outside its root.
 */
#include "disc/data_folder.h"

#include "platform/paths.h"

#include <iterator>
#include <system_error>

namespace regdisc {

Text folderPath(TextView folder, TextView subFolder, TextView fileName)
{
    // The folder text is kept verbatim: folder X, sub-folder stk and file a.dat give X, separator,
    // stk, separator, a.dat.
    Text path = Text(folder) + kPathSeparator + Text(subFolder);
    if (!fileName.empty())
        path += kPathSeparator + Text(fileName);
    return path;
}

namespace {

bool inside(const std::filesystem::path &root, const std::filesystem::path &path)
{
    std::error_code rootError, pathError;
    const auto realRoot = std::filesystem::weakly_canonical(root, rootError);
    const auto realPath = std::filesystem::weakly_canonical(path, pathError);
    // A failure to resolve either path counts as outside, so openPath returns the empty path.
    if (rootError || pathError)
        return false;
    auto r = realRoot.begin();
    auto p = realPath.begin();
    // Each component of the root must equal the path's component at the same position; a path
    // shorter than the root fails.
    for (; r != realRoot.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == realRoot.end())
            break;  // the trailing separator of a root such as "/"
        if (p == realPath.end() || *r != *p)
            return false;
    }
    return true;
}

}  // namespace

std::filesystem::path openPath(TextView folder, TextView pathText)
{
    const std::filesystem::path path = resolvePath(pathText, folder.empty());
    // With an empty folder text, the containment root is the current drive's root.
    const std::filesystem::path root = folder.empty() ? currentDriveRoot() : resolvePath(folder, false);
    return inside(root, path) ? path : std::filesystem::path();
}

std::vector<std::filesystem::path> discFolders(TextView folderText)
{
    std::vector<std::filesystem::path> folders;
    for (const TextView sub : {TextView(u"stk"), TextView(u"stkidx")})
        folders.push_back(resolvePath(folderPath(folderText, sub), folderText.empty()));
    return folders;
}

int missingSubFolders(TextView folder)
{
    int missing = 0;
    for (const TextView sub : {TextView(u"stk"), TextView(u"stkidx")}) {
        std::error_code error;
        // With the error_code overload, a failed check counts as missing.
        if (!std::filesystem::exists(resolvePath(folderPath(folder, sub), folder.empty()), error))
            ++missing;
    }
    return missing;
}

}  // namespace regdisc
