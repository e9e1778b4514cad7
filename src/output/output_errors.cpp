// What cannot be written, said with its reason in the words the windows show.
#include "output/output_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/statvfs.h>
#endif

namespace fs = std::filesystem;

namespace regdisc {

// Maps errno values to the words the user reads. EDQUOT and ELOOP are only handled where defined;
// any other number gives "系統錯誤 <n>" followed by strerror's text in parentheses.
Text outputReason(int error)
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return u"磁碟空間不足";
    case EFBIG:
        return u"檔案超過系統允許的大小";
    case EACCES:
    case EPERM:
        return u"沒有寫入的權限";
    case EROFS:
        return u"唯讀的檔案系統";
    case ENOENT:
        return u"資料夾不存在";
    case ENOTDIR:
        return u"路徑中有一段不是資料夾";
    case EISDIR:
        return u"這是一個資料夾";
    case ENAMETOOLONG:
        return u"檔名太長";
    case EEXIST:
        return u"檔案已存在";
    case EIO:
        return u"磁碟讀寫錯誤";
    case EPIPE:
        return u"讀取輸出的程式已經結束";
    case EMFILE:
    case ENFILE:
        return u"開啟的檔案太多";
#ifdef ELOOP
    case ELOOP:
        return u"符號連結太多層";
#endif
    default:
        return u"系統錯誤 " + fromAscii(std::to_string(error)) + u"（" + fromUtf8(std::strerror(error)) +
               u"）";
    }
}

OutputError outputError(const fs::path &path, TextView reason, OutputError::Kind kind)
{
    return OutputError("無法寫入 " + path.string() + "：" + toUtf8(reason), kind);
}

OutputError outputError(const fs::path &path, int error)
{
    // EEXIST alone becomes Kind::Exists, so a refusal to replace can be told from other failures.
    return outputError(path, outputReason(error),
                       error == EEXIST ? OutputError::Kind::Exists : OutputError::Kind::System);
}

int likelyWriteError(const fs::path &file)
{
#ifndef _WIN32
    struct statvfs space {};
    // Less than 1 MiB free for unprivileged use counts as full, with the product taken in 64 bits:
    // 200 blocks of 4096 bytes is 819200, below 1048576, so ENOSPC.
    if (statvfs(file.parent_path().c_str(), &space) == 0 &&
        static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < (1u << 20))
        return ENOSPC;
    rlimit limit{};
    // Any finite limit on file size is taken as the cause, without comparing it to the file's
    // size.
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return EFBIG;
#else
    (void)file;
#endif
    // On Windows, and when neither check applies, the answer is EIO.
    return EIO;
}

}  // namespace regdisc
