// The profile functions over ini files. A parsed file is cached by path and
// file stamp, with hash maps of its folded section and key names, so that a
// lookup costs a stat and two hash probes and reading every key of a file
// stays linear in its size. A lookup allocates nothing: lines, names and
// values are views into the text the document owns, and names are folded
// into a scratch buffer. A write re-reads the file under a lock on its
// folder, changes only the lines it must, and replaces the file atomically.
#include "platform/win32/Profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/FileLock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Locale.h"
#include "platform/base/SafeSave.h"
#include "platform/base/TextCodec.h"
#include "platform/base/TextRules.h"
#include "platform/win32/Crt.h"
#include "platform/win32/LastError.h"

namespace {

using zeqx::FileStamp;
using zeqx::TextEncoding;

const size_t kMaxCachedFiles = 64;

using zeqx::IsBlank;
using zeqx::Trim;

std::wstring_view StripQuotes(std::wstring_view s) {
  if (s.size() >= 2 && s.front() == s.back() && (s.front() == L'"' || s.front() == L'\''))
    return s.substr(1, s.size() - 2);
  return s;
}

bool HasLineBreak(const wchar_t* text) { return text && std::wcspbrk(text, L"\r\n") != nullptr; }

// Folds name into scratch; the view lives until scratch next changes.
std::wstring_view Folded(std::wstring_view name, std::wstring& scratch) {
  zeqx::FoldCaseInto(name, scratch);
  return scratch;
}

const std::wstring_view kLf = L"\n";
const std::wstring_view kCrLf = L"\r\n";

struct Line {
  std::wstring_view text;  // into the document's storage
  std::wstring_view end;   // kLf, kCrLf, or empty for a last line without one
};

struct Entry {
  std::wstring_view key;    // trimmed, as spelled in the file
  std::wstring_view value;  // trimmed, one pair of enclosing quotes stripped
  size_t line;
};

struct Section {
  std::wstring_view name;
  size_t header;     // the line of [name]
  size_t end;        // the first line after the section
  size_t lastEntry;  // a new key goes after this line: its last key line or its header
  size_t firstEntry, entryEnd;  // its entries in IniDoc::entries
  std::unordered_map<std::wstring_view, size_t> keys;  // folded key -> first entry of that name
};

// Views point into source, added and folded, so a document is never copied
// or moved.
struct IniDoc {
  IniDoc() = default;
  IniDoc(const IniDoc&) = delete;
  IniDoc& operator=(const IniDoc&) = delete;

  TextEncoding encoding = TextEncoding::Utf8;
  std::wstring_view newline = kLf;  // the file's own line end, for lines we add
  std::wstring source;              // the decoded file
  std::deque<std::wstring> added;   // lines written by edits; a deque keeps them in place
  std::vector<Line> lines;
  std::vector<Section> sections;
  std::vector<Entry> entries;  // every section's, in file order
  std::unordered_map<std::wstring_view, size_t> index;  // folded section -> first section of that name
  // The folded names. Reserved to the length of all lines before it is
  // filled, so it never reallocates under the views into it.
  std::vector<wchar_t> folded;

  std::wstring_view Keep(std::wstring text) { return added.emplace_back(std::move(text)); }
  std::wstring_view KeepFolded(std::wstring_view name) {
    const size_t at = folded.size();
    std::transform(name.begin(), name.end(), std::back_inserter(folded), zeqx::ToUpper);
    return std::wstring_view(folded.data() + at, name.size());
  }

  const Section* FindSection(std::wstring_view name, std::wstring& scratch) const {
    const auto it = index.find(Folded(name, scratch));
    return it == index.end() ? nullptr : &sections[it->second];
  }
  const Entry* FindEntry(std::wstring_view section, std::wstring_view key, std::wstring& scratch) const {
    const Section* s = FindSection(section, scratch);
    if (!s) return nullptr;
    const auto it = s->keys.find(Folded(key, scratch));
    return it == s->keys.end() ? nullptr : &entries[it->second];
  }
};

// Builds the sections from the lines. Lines before the first section and
// ';' comment lines belong to no key; the first of duplicate sections and
// of duplicate keys in a section is the one found.
void Index(IniDoc& doc) {
  doc.sections.clear();
  doc.entries.clear();
  doc.index.clear();
  doc.folded.clear();
  size_t chars = 0;
  for (const Line& line : doc.lines) chars += line.text.size();
  doc.folded.reserve(chars);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const std::wstring_view t = Trim(doc.lines[i].text);
    if (t.empty() || t.front() == L';') continue;
    if (t.front() == L'[') {
      if (!doc.sections.empty()) doc.sections.back().end = i;
      std::wstring_view name = t.substr(1);
      name = Trim(name.substr(0, name.find(L']')));
      doc.index.emplace(doc.KeepFolded(name), doc.sections.size());
      doc.sections.push_back(Section{name, i, doc.lines.size(), i, doc.entries.size(), doc.entries.size(), {}});
      continue;
    }
    if (doc.sections.empty()) continue;
    const size_t eq = t.find(L'=');
    Entry entry{Trim(t.substr(0, eq)), {}, i};
    if (eq != std::wstring_view::npos) entry.value = StripQuotes(Trim(t.substr(eq + 1)));
    doc.entries.push_back(entry);
    doc.sections.back().entryEnd = doc.entries.size();
    doc.sections.back().lastEntry = i;
  }
  for (Section& s : doc.sections) {
    s.keys.reserve(s.entryEnd - s.firstEntry);
    for (size_t e = s.firstEntry; e < s.entryEnd; ++e) s.keys.emplace(doc.KeepFolded(doc.entries[e].key), e);
  }
}

std::unique_ptr<IniDoc> Parse(const std::string& bytes) {
  auto doc = std::make_unique<IniDoc>();
  doc->source = zeqx::DecodeText(bytes, &doc->encoding);
  const std::wstring_view text = doc->source;
  doc->lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), L'\n')) + 1);
  bool newlineSeen = false;
  for (size_t at = 0; at < text.size();) {
    const size_t nl = text.find(L'\n', at);
    Line line;
    if (nl == std::wstring_view::npos) {
      line.text = text.substr(at);
      at = text.size();
    } else {
      const size_t stop = nl > at && text[nl - 1] == L'\r' ? nl - 1 : nl;
      line.text = text.substr(at, stop - at);
      line.end = stop < nl ? kCrLf : kLf;
      at = nl + 1;
      if (!newlineSeen) doc->newline = line.end;
      newlineSeen = true;
    }
    doc->lines.push_back(line);
  }
  Index(*doc);
  return doc;
}

std::string Serialize(IniDoc& doc) {
  std::wstring text;
  for (const Line& line : doc.lines) {
    text += line.text;
    text += line.end;
  }
  // Code page 936 cannot hold every character: rather than lose one, such a
  // file moves to UTF-8 with a BOM, which every reader here detects.
  if (doc.encoding == TextEncoding::Cp936 && zeqx::Cp936ToWide(zeqx::WideToCp936(text)) != text)
    doc.encoding = TextEncoding::Utf8Bom;
  return zeqx::EncodeText(text, doc.encoding);
}

struct CachedFile {
  std::string path;  // the file system's spelling of the caller's path
  FileStamp stamp;
  std::shared_ptr<const IniDoc> doc;  // null while the file at stamp is too large to read
};

// The files a thread's ProfileSnapshot has read, by the caller's path,
// held so that neither the cache's eviction nor another thread's reread
// can take them away while the scope lives.
struct Snapshot {
  int depth = 0;
  std::unordered_map<std::wstring, std::shared_ptr<const IniDoc>> docs;
};
thread_local Snapshot t_snapshot;

// Files are found by the caller's own path, so that a lookup converts
// nothing; every lookup outside a snapshot still stats the file, which
// another process may have replaced since the last call.
struct Cache {
  std::mutex mutex;
  std::unordered_map<std::wstring, CachedFile> files;
  std::wstring key;     // scratch for the path looked up
  std::wstring folded;  // scratch for the names looked up

  void Put(LPCWSTR fileName, std::string path, const FileStamp& stamp, std::shared_ptr<const IniDoc> doc) {
    key.assign(fileName);
    Pin(doc);
    if (files.size() >= kMaxCachedFiles && !files.count(key)) files.erase(files.begin());
    files[key] = CachedFile{std::move(path), stamp, std::move(doc)};
  }

  // Keeps doc as the version that the thread's snapshot sees of key.
  void Pin(const std::shared_ptr<const IniDoc>& doc) {
    if (t_snapshot.depth > 0 && doc) t_snapshot.docs[key] = doc;
  }

  // The file as it now is, or null when it is missing or unreadable (the
  // last error then says why, unless it is missing). Valid while the mutex
  // is held.
  const IniDoc* Open(LPCWSTR fileName) {
    if (!fileName || !*fileName) return nullptr;
    key.assign(fileName);
    if (t_snapshot.depth > 0) {
      const auto pinned = t_snapshot.docs.find(key);
      if (pinned != t_snapshot.docs.end()) return pinned->second.get();
    }
    const auto it = files.find(key);
    const bool known = it != files.end();
    const std::string converted = known ? std::string() : zeqx::NativePath(fileName);
    const std::string& path = known ? it->second.path : converted;
    FileStamp stamp;
    if (!zeqx::GetFileStamp(path, stamp) || !stamp.exists) return nullptr;
    if (known && it->second.stamp == stamp) {
      if (!it->second.doc) SetLastError(ERROR_FILE_TOO_LARGE);
      Pin(it->second.doc);
      return it->second.doc.get();
    }
    // A change between the stamp and the read only makes the next call read
    // the file again.
    std::string bytes;
    if (!zeqx::ReadWholeFile(path, bytes, zeqx::kMaxProfileFileBytes)) {
      const int error = errno;
      if (error == ENOMEM) throw std::bad_alloc();  // the entry point reports it
      SetLastError(zeqx::Win32ErrorFromErrno(error, ERROR_CANTREAD));
      if (error == EFBIG) {
        // Said once for each state of the file: a host looks up many keys.
        std::fprintf(stderr, "ZeQx profile: %s is larger than %zu MB; it reads as a missing file\n", path.c_str(),
                     zeqx::kMaxProfileFileBytes >> 20);
        Put(fileName, path, stamp, nullptr);
      }
      return nullptr;
    }
    std::shared_ptr<const IniDoc> doc = Parse(bytes);
    const IniDoc* read = doc.get();
    Put(fileName, path, stamp, std::move(doc));
    return read;
  }
};

// Never destroyed, so that a static destructor elsewhere may still read.
Cache& Files() {
  static Cache* cache = new Cache;
  return *cache;
}

// Runs read(document or null, scratch for names) under the cache's lock.
// A read that runs out of memory gives failed and an empty buffer, and
// says so on stderr under the name of function.
template <class Result, class Read>
Result WithFile(const char* function, Result failed, LPCWSTR fileName, LPWSTR buffer, DWORD size, Read read) {
  Result result = failed;
  const bool done = zeqx::FailOnOutOfMemory(false, function, [&] {
    Cache& cache = Files();
    std::lock_guard<std::mutex> guard(cache.mutex);
    result = read(cache.Open(fileName), cache.folded);
    return true;
  });
  if (!done && buffer && size) buffer[0] = L'\0';
  return result;
}

DWORD CopyText(std::wstring_view text, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::wmemcpy(buffer, text.data(), n);
  buffer[n] = L'\0';
  return static_cast<DWORD>(n);
}

// A list of NUL-terminated texts, item(0) to item(count - 1), ended by one
// more NUL. A list that does not fit is cut, its last text ends in two NULs,
// and the result is size - 2. An empty text ("[]", "=value") is left out:
// in the list it would read as the end, hiding every text after it.
template <class Item>
DWORD CopyList(size_t count, Item item, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = L'\0';
    return 0;
  }
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::wstring_view text = item(i);
    if (text.empty()) continue;
    if (used + text.size() + 2 > size) {
      if (used < size - 2) std::wmemcpy(buffer + used, text.data(), size - 2 - used);
      buffer[size - 2] = L'\0';
      buffer[size - 1] = L'\0';
      return size - 2;
    }
    std::wmemcpy(buffer + used, text.data(), text.size());
    used += text.size();
    buffer[used++] = L'\0';
  }
  buffer[used] = L'\0';
  return static_cast<DWORD>(used);
}

// Reading the integer the way the system's string-to-integer routine does:
// blanks, a sign, then a 0x, 0o or 0b prefix or decimal digits, as far as
// they go; the result wraps to 32 bits.
UINT ParseInt(std::wstring_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == L'0') {
    const wchar_t p = s[i + 1];
    base = p == L'x' || p == L'X' ? 16 : p == L'o' || p == L'O' ? 8 : p == L'b' || p == L'B' ? 2 : 10;
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < s.size(); ++i) {
    const wchar_t c = s[i];
    unsigned digit = c >= L'0' && c <= L'9'   ? static_cast<unsigned>(c - L'0')
                     : c >= L'a' && c <= L'f' ? static_cast<unsigned>(c - L'a' + 10)
                     : c >= L'A' && c <= L'F' ? static_cast<unsigned>(c - L'A' + 10)
                                              : 99;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

// Inserts a line before position at, giving the line before it a line end
// when it was the file's unterminated last line.
void InsertLine(IniDoc& doc, size_t at, std::wstring text) {
  if (at > 0 && doc.lines[at - 1].end.empty()) doc.lines[at - 1].end = doc.newline;
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{doc.Keep(std::move(text)), doc.newline});
}

void EraseLines(IniDoc& doc, std::vector<std::pair<size_t, size_t>> ranges) {
  std::sort(ranges.rbegin(), ranges.rend());
  for (const auto& range : ranges)
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(range.first),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(range.second));
}

// Changes doc as the write asks. False when the file stays as it is.
bool Edit(IniDoc& doc, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  const std::wstring folded = zeqx::FoldCase(section);
  if (!key) {
    std::vector<std::pair<size_t, size_t>> doomed;
    for (const Section& s : doc.sections)
      if (zeqx::FoldCase(s.name) == folded) doomed.emplace_back(s.header, s.end);
    EraseLines(doc, doomed);
    return !doomed.empty();
  }
  const auto found = doc.index.find(folded);
  if (!value) {
    if (found == doc.index.end()) return false;
    std::vector<std::pair<size_t, size_t>> doomed;
    const std::wstring foldedKey = zeqx::FoldCase(key);
    const Section& s = doc.sections[found->second];
    for (size_t i = s.firstEntry; i < s.entryEnd; ++i) {
      const Entry& e = doc.entries[i];
      if (zeqx::FoldCase(e.key) == foldedKey) doomed.emplace_back(e.line, e.line + 1);
    }
    EraseLines(doc, doomed);
    return !doomed.empty();
  }
  if (found == doc.index.end()) {
    InsertLine(doc, doc.lines.size(), L"[" + std::wstring(section) + L"]");
    InsertLine(doc, doc.lines.size(), std::wstring(key) + L"=" + value);
    return true;
  }
  const Section& s = doc.sections[found->second];
  const auto entry = s.keys.find(zeqx::FoldCase(key));
  if (entry == s.keys.end()) {
    InsertLine(doc, s.lastEntry + 1, std::wstring(key) + L"=" + value);
    return true;
  }
  // The key keeps the spelling it has in the file.
  const Entry& e = doc.entries[entry->second];
  std::wstring text = std::wstring(e.key) + L"=" + value;
  if (doc.lines[e.line].text == text) return false;
  doc.lines[e.line].text = doc.Keep(std::move(text));
  return true;
}

// WritePrivateProfileStringW without its guard against running out of
// memory.
BOOL WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  const std::string path = zeqx::NativePath(fileName);
  if (path.empty()) return FALSE;
  // The flush: every write is on disk before it returns, so there is
  // nothing left to do.
  if (!section) return !key && !value;
  // A line break would turn the rest of a name or value into lines of
  // their own.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return FALSE;

  const std::string folder = zeqx::FolderOf(path);
  zeqx::ExclusiveLock lock(folder, true);
  if (!lock.held()) {
    SetLastError(zeqx::Win32ErrorFromErrno(errno, ERROR_WRITE_FAULT));
    return FALSE;
  }
  FileStamp stamp;
  if (!zeqx::GetFileStamp(path, stamp)) return FALSE;
  std::string bytes;
  if (stamp.exists && !zeqx::ReadWholeFile(path, bytes, zeqx::kMaxProfileFileBytes)) {
    SetLastError(zeqx::Win32ErrorFromErrno(errno, ERROR_CANTREAD));
    return FALSE;
  }
  std::shared_ptr<IniDoc> doc = Parse(bytes);
  // Bytes that are not text in the file's encoding would come back changed
  // (as '?' or U+FFFD) in lines the write never touched.
  if (zeqx::EncodeText(doc->source, doc->encoding) != bytes) return FALSE;
  if (Edit(*doc, section, key, value)) {
    // A read-only file is refused, never replaced, as Windows refuses it.
    if (const int error = zeqx::WriteFileSafely(path, Serialize(*doc))) {
      SetLastError(zeqx::Win32ErrorFromErrno(error, ERROR_WRITE_FAULT));
      return FALSE;
    }
    Index(*doc);
    if (!zeqx::GetFileStamp(path, stamp)) return TRUE;
  }
  if (stamp.exists) {
    Cache& cache = Files();
    std::lock_guard<std::mutex> guard(cache.mutex);
    cache.Put(fileName, path, stamp, std::move(doc));
  }
  return TRUE;
}

}  // namespace

extern "C" {

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
  if (!section) return GetPrivateProfileSectionNamesW(buffer, size, fileName);
  return WithFile("GetPrivateProfileStringW", DWORD{0}, fileName, buffer, size, [&](const IniDoc* doc, std::wstring& scratch) {
    if (!key) {
      const Section* s = doc ? doc->FindSection(section, scratch) : nullptr;
      const auto keyAt = [&](size_t i) { return doc->entries[s->firstEntry + i].key; };
      return CopyList(s ? s->entryEnd - s->firstEntry : 0, keyAt, buffer, size);
    }
    if (const Entry* e = doc ? doc->FindEntry(section, key, scratch) : nullptr)
      return CopyText(e->value, buffer, size);
    std::wstring_view fallback = defaultValue ? defaultValue : L"";
    fallback = zeqx::TrimRight(fallback);
    return CopyText(fallback, buffer, size);
  });
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return WithFile("GetPrivateProfileSectionNamesW", DWORD{0}, fileName, buffer, size, [&](const IniDoc* doc, std::wstring&) {
    const auto nameAt = [&](size_t i) { return doc->sections[i].name; };
    return CopyList(doc ? doc->sections.size() : 0, nameAt, buffer, size);
  });
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return WithFile("GetPrivateProfileSectionW", DWORD{0}, fileName, buffer, size, [&](const IniDoc* doc, std::wstring& scratch) {
    const Section* s = doc && section ? doc->FindSection(section, scratch) : nullptr;
    std::vector<std::wstring> lines;
    for (size_t i = s ? s->firstEntry : 0; s && i < s->entryEnd; ++i) {
      // key=value as the file has it: the value keeps its quotes.
      const Entry& e = doc->entries[i];
      const std::wstring_view t = Trim(doc->lines[e.line].text);
      const size_t eq = t.find(L'=');
      lines.emplace_back(e.key);
      if (eq != std::wstring_view::npos) lines.back().append(L"=").append(Trim(t.substr(eq + 1)));
    }
    const auto lineAt = [&](size_t i) -> std::wstring_view { return lines[i]; };
    return CopyList(lines.size(), lineAt, buffer, size);
  });
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  return WithFile("GetPrivateProfileIntW", static_cast<UINT>(defaultValue), fileName, nullptr, 0, [&](const IniDoc* doc, std::wstring& scratch) -> UINT {
    const Entry* e = doc && section && key ? doc->FindEntry(section, key, scratch) : nullptr;
    return !e || e->value.empty() ? static_cast<UINT>(defaultValue) : ParseInt(e->value);
  });
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  return zeqx::FailOnOutOfMemory(FALSE, nullptr, [&]() -> BOOL { return WriteProfileString(section, key, value, fileName); });
}

}  // extern "C"

namespace zeqx {

ProfileSnapshot::ProfileSnapshot() { ++t_snapshot.depth; }

ProfileSnapshot::~ProfileSnapshot() {
  if (--t_snapshot.depth == 0) t_snapshot.docs.clear();
}

}  // namespace zeqx
