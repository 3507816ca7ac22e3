#!/usr/bin/python3
"""Draws what bench/pipeline_ratios.sh measured: throughput against threads
(the pread ceiling, DES ECB and Blowfish CBC decryption, 512 MiB from
/dev/shm to /dev/null) and against the file size (DES ECB on every core).

    bench/plot_pipeline.py pipeline.json docs/pipeline.png

Needs python3-matplotlib (scripts/setup.sh --bench)."""

import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)


def main(source, target):
    with open(source, encoding="utf-8") as f:
        run = json.load(f)
    threads = run["threads"]
    sizes = run["sizes"]

    figure, (by_threads, by_size) = plt.subplots(1, 2, figsize=(11, 4.2), dpi=100)
    load = run.get("load")
    figure.suptitle(f"morvane-cli file pass, {run['cpu']}, {run['cores']} cores (GiB/s, higher is better)"
                    + (f"; load average {load[0]:g} to {load[1]:g}" if load else ""), fontsize=11)

    counts = [row["threads"] for row in threads]
    for key, label, style in (("ceiling", "pread ceiling (read only)", "k--"),
                              ("des_ecb", "DES ECB encrypt", "o-"),
                              ("blowfish_cbc_decrypt", "Blowfish CBC decrypt", "s-")):
        by_threads.plot(counts, [row[key] / 1024 for row in threads], style, label=label)
    by_threads.set_xlabel("threads")
    by_threads.set_xticks(counts)
    by_threads.set_title("512 MiB from /dev/shm to /dev/null", fontsize=10)
    by_threads.grid(True, alpha=0.3)
    by_threads.legend(fontsize=9)

    mib = [row["mib"] for row in sizes]
    by_size.plot(mib, [row["ceiling"] / 1024 for row in sizes], "k--", label="pread ceiling")
    by_size.plot(mib, [row["des_ecb"] / 1024 for row in sizes], "o-", label="DES ECB encrypt")
    by_size.set_xscale("log", base=2)
    by_size.set_xticks(mib)
    by_size.set_xticklabels([f"{m} MiB" if m < 1024 else f"{m // 1024} GiB" for m in mib])
    by_size.set_xlabel("file size")
    by_size.set_title(f"DES ECB on {run['cores']} threads; peak resident size at each point", fontsize=10)
    for row in sizes:
        by_size.annotate(f"{row['rss_mib']:.0f} MiB", (row["mib"], row["des_ecb"] / 1024),
                         textcoords="offset points", xytext=(0, 6), ha="center", fontsize=8)
    by_size.grid(True, alpha=0.3)
    by_size.legend(fontsize=9)

    figure.tight_layout()
    figure.savefig(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
