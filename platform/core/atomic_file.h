// Replacing a file so that a crash or a full disk never leaves it half written.
//
// The new content goes to a temporary file in the target's folder (same file system, so the
// rename is atomic), is flushed to disk, and only then renamed over the target. Any failure
// removes the temporary file and leaves the old file exactly as it was. An existing target keeps
// its mode (and, where allowed, its owner); a symbolic link is followed and its target replaced.
// A read-only target is never replaced: rename needs only the folder's permission, so the
// file's own mark is tested first.
//
// While it is written, the temporary file carries an exclusive lock of its writer. A writer
// killed midway leaves its temporary file unlocked; the next replacement of the same target
// removes such files, told by the lock nobody holds, never by their age.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace plat {

// True when an existing file must not be written: it has no write bit at all (whoever runs
// the program, root included) or this user may not write it (a file owned by someone else).
// name is relative to dirfd (AT_FDCWD for a plain path); st is the file's own status.
bool IsReadOnlyFile(int dirfd, const char* name, const struct stat& st);
// The same for a path (a link is followed); false when nothing is there.
bool IsReadOnlyFile(const std::string& path);

// Which symbolic links a replacement follows to its target.
enum class LinkRule {
    kFollow,      // any link: users link their own settings and documents into place
    kOwnedLinks,  // only links of the saving user or of the owner of the folder that holds the
                  // link (the kernel's rule for links in shared folders)
};

class AtomicFile {
public:
    AtomicFile() = default;
    // Discards the temporary file of a replacement that was not committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts replacing path. A new file gets new_file_mode under the umask (0600 for files that
    // may hold passwords); an existing one keeps its mode. False with errno when the target is
    // read-only (EACCES), not a regular file (EISDIR, EINVAL) or the temporary file cannot be
    // created.
    bool Open(const std::string& path, mode_t new_file_mode = 0600);

    // The links the next Open follows (kFollow unless set). Open refuses a target reached
    // through a link the rule does not follow with errno EPERM and names it in RefusedLink.
    void SetLinkRule(LinkRule rule) { link_rule_ = rule; }
    const std::string& RefusedLink() const { return refused_link_; }

    // Appends bytes. False with errno on failure; the replacement is then spoiled and Commit
    // fails.
    bool Write(std::string_view bytes);

    // Flushes the bytes to disk and renames them over the target. False with errno when any
    // step failed; the target is then untouched and the temporary file removed.
    bool Commit();

    // Abandons the replacement: removes the temporary file, the target stays as it was.
    void Discard();

    // The temporary file's name while a replacement is open (empty otherwise), for writers that
    // can only write to a named file (the workbook library); Commit then renames what they left.
    const std::string& TempPath() const { return temp_; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::string target_;
    std::string temp_;
    LinkRule link_rule_ = LinkRule::kFollow;
    std::string refused_link_;
};

// Replaces the whole content of path with bytes through an AtomicFile. False with errno on
// failure, the old file untouched.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t new_file_mode = 0600);

}  // namespace plat
