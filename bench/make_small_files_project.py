"""Generates a project of many small files: 20,000 text files of 200 to 600 bytes in 200 folders
(lib/groupN/folderM), plus 8 text files of 4 MB and 4 incompressible files of 4 MB in assets/, and
pubspec.yaml. Listing and per-file work weigh here, where the reference project is mostly bytes.
    python3 make_small_files_project.py OUT_DIR"""
import os, random, sys

out = sys.argv[1]
rnd = random.Random(5)
words = ("class final const return void async await Widget build context setState padding child children "
         "Column Row Text import package flutter material dart").split()


def text(n):
    parts, size = [], 0
    while size < n:
        line = " ".join(rnd.choice(words) for _ in range(8)) + ";\n"
        parts.append(line); size += len(line)
    return "".join(parts)[:n]


os.makedirs(out, exist_ok=True)
os.chdir(out)
for i in range(20000):
    d = f"lib/group{i % 20}/folder{i // 20 % 10}"
    os.makedirs(d, exist_ok=True)
    open(f"{d}/file{i}.dart", "w").write(text(rnd.randint(200, 600)))
os.makedirs("assets", exist_ok=True)
for i in range(8):
    open(f"assets/data{i}.json", "w").write(text(4_000_000))
for i in range(4):
    open(f"assets/blob{i}.bin", "wb").write(rnd.randbytes(4_000_000))
open("pubspec.yaml", "w").write("name: demo\nversion: 1.2.3+45\n")
