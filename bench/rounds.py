# What run_rounds (rounds.sh) left in a folder, summed up for people: each command's median of
# the rounds' mean times, and each ratio in FOLDER/ratios ("A B" a line, for A / B) as the
# median of its per-round ratios, each with the lowest and highest; and a program's peak memory.
import json
import statistics
import subprocess


def summarise(folder, rounds, runs, what, decimals):
    """Prints the times, in milliseconds to `decimals` places, and the ratios."""
    means = []
    for r in range(1, rounds + 1):
        with open("%s/round-%d.json" % (folder, r)) as round_file:
            results = json.load(round_file)["results"]
        means.append({x["command"]: x["mean"] for x in results})
    with open(folder + "/ratios") as ratios_file:
        ratios = [line.split() for line in ratios_file if line.strip()]
    width = max(len(name) for name in means[0]) + 2
    print("whole processes, %s; %d rounds of %s runs each: median of the rounds' means"
          " [lowest - highest]" % (what, rounds, runs))
    for name in means[0]:
        values = sorted(m[name] * 1e3 for m in means)
        print("  %-*s %8.*f ms [%.*f - %.*f]" % (width, name, decimals, statistics.median(values),
                                                decimals, values[0], decimals, values[-1]))
    print("ratios, median of the per-round ratios [lowest - highest]:")
    for a, b in ratios:
        values = sorted(m[a] / m[b] for m in means)
        print("  %-*s / %-*s %6.2fx [%.2f - %.2f]" % (width, a, width, b,
                                                      statistics.median(values), values[0],
                                                      values[-1]))


def peak(folder, command, times):
    """The peak memory of command, run times in folder: "median MB [lowest - highest]"."""
    peaks = sorted(int(subprocess.run([folder + "/peak_memory"] + command, check=True,
                                      capture_output=True, text=True, cwd=folder).stdout) / 1024
                   for _ in range(times))
    return "%.1f MB [%.1f - %.1f]" % (statistics.median(peaks), peaks[0], peaks[-1])
