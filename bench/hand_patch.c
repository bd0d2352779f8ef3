/* SPDX-License-Identifier: MIT */
/* The file steps of one patch written by hand in C, without any checks: the save read under
 * its lock, the image to a new file, flushed, renamed over the save, the folder flushed. The
 * baseline the whole quorvane-cli patch command is measured against.
 *   hand_patch GAME_DIR */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

static unsigned char image[208000];

int main(int argc, char** argv) {
  char save[4096], fresh[4096];
  if (argc != 2) return 2;
  snprintf(save, sizeof save, "%s/save1.gam", argv[1]);
  snprintf(fresh, sizeof fresh, "%s/.save1.gam.new", argv[1]);
  int fd = open(save, O_RDWR | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) return 1;
  if (pread(fd, image, sizeof image, 0) != (ssize_t)sizeof image) return 1;
  image[109120] = 0x00; /* the cash of player 1, as the patch would set it */
  int out = open(fresh, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0 || pwrite(out, image, sizeof image, 0) != (ssize_t)sizeof image || fsync(out) != 0 ||
      close(out) != 0 || rename(fresh, save) != 0)
    return 1;
  int dir = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  close(fd);
  return 0;
}
