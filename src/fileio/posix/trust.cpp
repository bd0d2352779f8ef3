// SPDX-License-Identifier: MIT
#include "fileio/trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "fileio/posix/checked.h"

namespace fs = std::filesystem;

namespace quorvane::fileio {

namespace {

// Calls a reentrant lookup of the user or group database (getpwuid_r, getgrgid_r) with a
// buffer that grows until the entry fits; false where there is no entry.
template <typename Entry, typename Lookup>
bool lookUp(Entry& entry, std::vector<char>& buffer, Lookup lookup) {
  for (buffer.resize(4096); buffer.size() <= (std::size_t{1} << 24);
       buffer.resize(buffer.size() * 4)) {
    Entry* result = nullptr;
    const int err = lookup(&entry, buffer.data(), buffer.size(), &result);
    if (err == ERANGE) continue;
    return err == 0 && result != nullptr;
  }
  return false;
}

// True when the group database makes `uid` a member of `gid`: as the user's primary group or
// as a listed member.
bool isGroupMember(uid_t uid, gid_t gid) {
  struct passwd user {};
  std::vector<char> userBuffer;
  if (!lookUp(user, userBuffer, [&](passwd* e, char* b, std::size_t n, passwd** r) {
        return ::getpwuid_r(uid, e, b, n, r);
      })) {
    return false;
  }
  if (user.pw_gid == gid) return true;
  struct group members {};
  std::vector<char> groupBuffer;
  if (!lookUp(members, groupBuffer, [&](group* e, char* b, std::size_t n, group** r) {
        return ::getgrgid_r(gid, e, b, n, r);
      })) {
    return false;
  }
  for (char** member = members.gr_mem; member && *member; ++member) {
    if (std::strcmp(*member, user.pw_name) == 0) return true;
  }
  return false;
}

}  // namespace

std::string whyNotTrusted(File& found, File* save) {
  if (found.linkCount() != 1) return "file with more than one name";
  const struct stat f = posix::statusOf(found);
  if (f.st_uid == 0 || f.st_uid == ::geteuid()) return "";
  if (!save) {
    struct stat folder {};
    const fs::path dir = folderOf(found.path());
    if (::stat(dir.c_str(), &folder) == 0 && folder.st_uid == f.st_uid) return "";
    return "file of a user who does not own its folder";
  }
  const struct stat s = posix::statusOf(*save);
  if (f.st_uid == s.st_uid || (s.st_mode & S_IWOTH) ||
      ((s.st_mode & S_IWGRP) && isGroupMember(f.st_uid, s.st_gid))) {
    return "";
  }
  return "file of a user who may not write the save";
}

}  // namespace quorvane::fileio
