// The one way the library replaces a file on disk: a temporary file beside
// the target, flushed, then renamed over it. Every writer of hives, ini
// files, XML data files and zip packages goes through here.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

namespace zeqx {

// Fills a temporary file beside path through write(tempPath), flushes it to disk, renames it over
// path and flushes the folder, so a reader or a crash sees the old file or the new one.
// Returns 0, or an errno value with path as it was and no temporary file left:
// EACCES for a read-only target (a mode with no write bit counts as read-only even for root),
// EISDIR or EINVAL for a target that is not a regular file, ENOENT for a missing folder,
// or what writing gave (ENOSPC, EFBIG, EIO, ...). write returns false (errno set) on failure.
// A new file gets newFileMode; an existing one keeps its own mode.
//
// A symbolic link to a file is written through: the file it names is
// replaced and the link stays. Temporaries are named ".<name>.<pid>-<n>.zeqx-tmp";
// a save removes those of its target left by processes that no longer run.
ZEQX_PLATFORM_API int SaveFileSafely(const std::string& path,
                                     const std::function<bool(const std::string& tempPath)>& write,
                                     mode_t newFileMode = 0644);
ZEQX_PLATFORM_API int WriteFileSafely(const std::string& path, std::string_view bytes, mode_t newFileMode = 0644);

}  // namespace zeqx
