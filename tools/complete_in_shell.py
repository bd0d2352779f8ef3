#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Usage: complete_in_shell.py SHELL COMPLETION_FILE FOLDER TYPED EXPECTED_ARGS...
# Types TYPED (Tab as \t) and Enter into an interactive SHELL (bash, zsh or fish) on a
# pseudo-terminal, in FOLDER, with COMPLETION_FILE loaded for quorvane-cli, and checks the
# arguments the command line ran with: a stand-in quorvane-cli prints each one. So the shell's
# own line editor completes, quotes and splits the words, as a user's would.
# Every wait is for something the shell prints, with a deadline that only turns a hang into a
# failure.
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

shell, completion, folder, typed, *expected = sys.argv[1:]
typed = typed.replace("\\t", "\t")
home = tempfile.mkdtemp()
bin_dir = os.path.join(home, "bin")
os.mkdir(bin_dir)
stand_in = os.path.join(bin_dir, "quorvane-cli")
with open(stand_in, "w") as f:
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf 'ARG[%s]\\n' \"$a\"; done\necho ARGS-END\n")
os.chmod(stand_in, 0o755)

env = {"HOME": home, "PATH": bin_dir + ":/usr/bin:/bin", "TERM": "xterm", "LANG": "C.UTF-8"}
if shell == "bash":
    rc = os.path.join(home, "rc")
    with open(rc, "w") as f:
        f.write(f"source '{completion}'\nPS1='READY> '\n")
    argv = ["bash", "--noprofile", "--rcfile", rc, "-i"]
elif shell == "zsh":
    functions = os.path.join(home, "functions")
    os.mkdir(functions)
    shutil.copy(completion, os.path.join(functions, "_quorvane-cli"))
    with open(os.path.join(home, ".zshrc"), "w") as f:
        f.write(f"fpath=('{functions}' $fpath)\nautoload -Uz compinit\ncompinit -u -D\n"
                "PS1='READY> '\nunsetopt PROMPT_SP\n"
                # The slash after a folder stays, as the completion inserted it.
                "unsetopt AUTO_REMOVE_SLASH\n")
    env["ZDOTDIR"] = home
    argv = ["zsh", "-i"]
elif shell == "fish":
    functions = os.path.join(home, "completions")
    os.mkdir(functions)
    shutil.copy(completion, os.path.join(functions, "quorvane-cli.fish"))
    init = (f"set -p fish_complete_path '{functions}'; "
            "function fish_prompt; echo -n 'READY> '; end; "
            "function fish_greeting; end")
    argv = ["fish", "--no-config", "-i", "-C", init]
else:
    sys.exit(f"unknown shell {shell}")

pid, fd = pty.fork()
if pid == 0:
    os.chdir(folder)
    os.execvpe(argv[0], argv, env)

output = b""


def wait_for(marker, seconds=60):
    global output
    deadline = time.monotonic() + seconds
    while marker not in output:
        left = deadline - time.monotonic()
        if left <= 0:
            sys.exit(f"{shell}: no {marker!r} within {seconds} s; it printed:\n{output!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                output += os.read(fd, 4096)
            except OSError:
                sys.exit(f"{shell} ended; it printed:\n{output!r}")


wait_for(b"READY> ")
os.write(fd, typed.encode() + b"\r")
wait_for(b"ARGS-END\r\n")
os.write(fd, b"exit\r")
# The stand-in's lines, wherever the shell's own escape sequences put them in a line.
got = re.findall(r"ARG\[([^\]\r\n]*)\]\r?\n", output.decode(errors="replace"))
os.waitpid(pid, 0)
shutil.rmtree(home)
if got != expected:
    sys.exit(f"{shell}: typing {typed!r} ran quorvane-cli with {got}, not {expected}")
print(f"{shell}: {typed!r} -> {got}")
