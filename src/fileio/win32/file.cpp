// SPDX-License-Identifier: MIT
// The file handle on Windows: CreateFileW on UTF-16 paths, share modes instead of locks, error
// numbers straight from GetLastError().
#include "fileio/file.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "fileio/io_error.h"
#include "fileio/win32/long_path.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

std::wstring win32::win32Name(const fs::path& path) {
  std::wstring name = path.wstring();
  // Below the limit by the room CreateDirectoryW keeps for a short name, as Windows counts it.
  constexpr std::size_t kShortEnough = MAX_PATH - 12;
  if (name.size() < kShortEnough || name.starts_with(L"\\\\?\\")) return name;
  // Absolute, with backslashes and without "." and "..", which "\\?\" names may not hold.
  const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  const DWORD got = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return name;
  full.resize(got);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {

HANDLE handleOf(File::Native native) {
  return reinterpret_cast<HANDLE>(native);
}

// Runs `call` (a Win32 call returning FALSE on failure) as `step` on `path`.
template <typename Call>
void checked(FileStep step, const fs::path& path, Call call) {
  const int fake = fault::injected(step);
  if (fake > 0) throwOsError(fake, path);
  if (!call()) throwOsError(static_cast<int>(::GetLastError()), path);
  fault::succeeded(step);
}

HANDLE openChecked(const fs::path& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                   FileStep step) {
  const int fake = fault::injected(step);
  if (fake > 0) throwOsError(fake, path);
  const HANDLE handle = ::CreateFileW(win32::win32Name(path).c_str(), access, share, nullptr,
                                      disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throwOsError(static_cast<int>(::GetLastError()), path);
  fault::succeeded(step);
  return handle;
}

BY_HANDLE_FILE_INFORMATION informationOf(HANDLE handle, const fs::path& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  checked(FileStep::Stat, path, [&] { return ::GetFileInformationByHandle(handle, &info); });
  return info;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

// The most one ReadFile or WriteFile call is asked to move.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

}  // namespace

File File::openExisting(const fs::path& path, Access access, FileStep step) {
  // A save is shared with nobody while we hold it, so that no other program reads it half
  // written or writes it between our read and our write; a file we only read is shared with
  // other readers. A folder fails the open itself with 5.
  const bool write = access == Access::ReadWrite;
  File file(reinterpret_cast<Native>(openChecked(
                path, write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                write ? 0 : FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, step)),
            path);
  // A device (CON, NUL, COM1) or a pipe is no file of ours.
  if (::GetFileType(handleOf(file.handle_)) != FILE_TYPE_DISK) {
    throw EInOutError(kErrorAccessDenied, path);
  }
  return file;
}

File File::createNew(const fs::path& path, FileStep step) {
  // Hidden, as the leading dot of its name hides it on POSIX systems.
  return File(reinterpret_cast<Native>(openChecked(path, GENERIC_READ | GENERIC_WRITE, 0,
                                                   CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, step)),
              path);
}

void File::closeQuietly() noexcept {
  if (handle_ != kClosed) ::CloseHandle(handleOf(handle_));
  handle_ = kClosed;
  identity_.reset();
}

void File::close() {
  identity_.reset();
  const Native handle = std::exchange(handle_, kClosed);
  if (handle == kClosed) throw EInOutError(kErrorFileNotOpen, path_);
  const int fake = fault::injected(FileStep::Close);
  const BOOL closed = ::CloseHandle(handleOf(handle));
  if (fake > 0) throwOsError(fake, path_);
  if (!closed) throwOsError(static_cast<int>(::GetLastError()), path_);
}

std::uint64_t File::size() {
  LARGE_INTEGER size{};
  checked(FileStep::Stat, path_, [&] { return ::GetFileSizeEx(handleOf(handle_), &size); });
  return static_cast<std::uint64_t>(size.QuadPart);
}

FileIdentity File::identity() {
  if (!identity_) identity_ = identityOf(informationOf(handleOf(handle_), path_));
  return *identity_;
}

FileState File::state() {
  const BY_HANDLE_FILE_INFORMATION info = informationOf(handleOf(handle_), path_);
  FILE_BASIC_INFO basic{};
  checked(FileStep::Stat, path_, [&] {
    return ::GetFileInformationByHandleEx(handleOf(handle_), FileBasicInfo, &basic, sizeof basic);
  });
  return {identityOf(info),
          (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          basic.ChangeTime.QuadPart, basic.LastWriteTime.QuadPart};
}

// NTFS, FAT and exFAT keep a file's index (its place in the volume's table) while it exists.
bool File::keepsIndexAcrossMounts() {
  return true;
}

bool mayWriteWithoutOpening(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(win32::win32Name(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::uint32_t linkCountAt(const fs::path& path) {
  const HANDLE there = ::CreateFileW(win32::win32Name(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (there == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(there, &info) != 0;
  ::CloseHandle(there);
  return known ? info.nNumberOfLinks : 0;
}

std::uint32_t File::linkCount() {
  return informationOf(handleOf(handle_), path_).nNumberOfLinks;
}

bool File::mayBeWritten() {
  return (informationOf(handleOf(handle_), path_).dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
}

bool File::isAt(const fs::path& path) {
  // Only the file's attributes are asked for, which no share mode refuses.
  const HANDLE there = ::CreateFileW(win32::win32Name(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (there == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(there, &info) != 0;
  ::CloseHandle(there);
  return known && identityOf(info) == identity();
}

std::optional<FileState> File::stateAt(const fs::path& path) {
  if (!isAt(path)) return std::nullopt;
  return state();
}

// The share mode of the open already keeps every other program out.
void File::lockExclusiveNoWait() {}
void File::lockSharedNoWait() {}

namespace {

// Moves `size` bytes at `offset` with `call(done, overlapped, ask, moved)` (a ReadFile or
// WriteFile of `ask` of the bytes not yet moved) until all have moved or a call moves none;
// returns the count moved. A hook may fail a call, or make it move nothing or half.
template <typename Call>
std::size_t transfer(FileStep step, std::size_t size, std::uint64_t offset, const fs::path& path,
                     Call call) {
  std::size_t done = 0;
  while (done < size) {
    const int fake = fault::injected(step);
    if (fake == fault::kShortTransfer) break;
    if (fake > 0) throwOsError(fake, path);
    OVERLAPPED overlapped = at(offset + done);
    const std::size_t left = size - done;
    const auto ask = static_cast<DWORD>(std::min(
        fake == fault::kHalfTransfer ? std::max<std::size_t>(1, left / 2) : left, kMaxChunk));
    DWORD moved = 0;
    if (!call(done, overlapped, ask, moved)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_HANDLE_EOF) break;  // a read at or past the end
      throwOsError(static_cast<int>(err), path);
    }
    fault::succeeded(step);
    if (moved == 0) break;
    done += moved;
  }
  return done;
}

}  // namespace

std::size_t File::readAt(void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  return transfer(FileStep::Read, size, offset, path_,
                  [&](std::size_t done, OVERLAPPED& where, DWORD ask, DWORD& moved) {
                    return ::ReadFile(handleOf(handle_), bytes + done, ask, &moved, &where);
                  });
}

void File::writeAt(const void* buffer, std::size_t size, std::uint64_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const std::size_t written =
      transfer(FileStep::Write, size, offset, path_,
               [&](std::size_t done, OVERLAPPED& where, DWORD ask, DWORD& moved) {
                 return ::WriteFile(handleOf(handle_), bytes + done, ask, &moved, &where);
               });
  if (written < size) throw EInOutError(kErrorShortWrite, path_);
}

void File::truncate(std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  checked(FileStep::Write, path_, [&] {
    return ::SetFileInformationByHandle(handleOf(handle_), FileEndOfFileInfo, &end, sizeof end);
  });
}

void File::syncToDisk(FileStep step) {
  checked(step, path_, [&] { return ::FlushFileBuffers(handleOf(handle_)); });
}

// NTFS and the other file systems Windows writes journal their folders themselves, and a
// folder cannot be flushed through an ordinary handle.
void syncFolderOf(const fs::path&) {}

void removeQuietly(const fs::path& path) noexcept {
  std::error_code ec;
  fs::remove(path, ec);
}

void removeFile(const fs::path& path) {
  checked(FileStep::Remove, path, [&] { return ::DeleteFileW(win32::win32Name(path).c_str()); });
}

}  // namespace quorvane::fileio
