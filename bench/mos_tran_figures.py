#!/usr/bin/env python3
# MOS transient figures in one run, so that a change to the device charges or the step control is
# judged in a minute: the 100-stage inverter chain's Newton iterations and accepted steps, the
# latch's edge at the default step against a 10 ps run and its v(4) at the end of the input ramp,
# the three-high stack at levels 1-3 and at several maximum steps, the hot level-2 gate, and the
# gate current of a MOS gate beside a linear capacitor on a ramp.
#   usage: mos_tran_figures.py BUILD_DIR DECK_DIR     (DECK_DIR holds latch3, stack3, gate2hot, gateramp)
import os, re, subprocess, sys, tempfile
PROG = os.path.join(sys.argv[1], 'voltrax4')
BENCH = os.path.join(sys.argv[1], 'bench_mos_chain')
DECKS = sys.argv[2]
W = tempfile.mkdtemp(prefix='crit')

def readraw(path):
    data = open(path).read()
    data = data[data.rfind('Plotname:'):]
    k = data.index('Values:\n')
    head = data[:k]
    nv = int(re.search(r'No\. Variables:\s*(\d+)', head).group(1))
    names = re.findall(r'^\t\d+\t(\S+)', head, re.M)
    tok = data[k + 8:].split()
    np_ = len(tok) // (nv + 1)
    return {n.lower(): [float(tok[p * (nv + 1) + 1 + j]) for p in range(np_)] for j, n in enumerate(names)}

def run(name, text):
    cir = os.path.join(W, name + '.cir')
    open(cir, 'w').write(text)
    raw = os.path.join(W, name + '.raw')
    if os.path.exists(raw): os.remove(raw)
    subprocess.run([PROG, '/n', '-r', raw, '-o', os.path.join(W, name + '.OUT'), '-e', os.path.join(W, name + '.ERR'), cir],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    try:
        return readraw(raw)
    except Exception:
        return None

def deck(name): return open(os.path.join(DECKS, name)).read()

def cross(t, v, level, near):
    best = None
    for i in range(1, len(t)):
        if (v[i-1] - level) * (v[i] - level) <= 0 and v[i] != v[i-1]:
            tc = t[i-1] + (level - v[i-1]) * (t[i] - t[i-1]) / (v[i] - v[i-1])
            if best is None or abs(tc - near) < abs(best - near): best = tc
    return best

def at(t, v, x):
    for i in range(1, len(t)):
        if t[i] >= x:
            return v[i-1] + (x - t[i-1]) * (v[i] - v[i-1]) / (t[i] - t[i-1])

out = []
ok = True  # each figure against the bound the tree must keep
# chain
b = subprocess.run([BENCH, '--benchmark_filter=BM_InverterChainTransient/100/'], capture_output=True, text=True).stdout
m = re.search(r'accepted=(\S+).*newton_iters=(\S+)', b)
def num(s): return float(s[:-1]) * 1000 if s.endswith('k') else float(s)
it, st = num(m.group(2)), num(m.group(1))
# the tree before the per-step Meyer piece-hold took 8,268 / 1,338 on this bench
out.append('chain %d/%d' % (it, st)); ok &= it <= 8268 and st <= 1338
# latch
l = deck('latch3.cir')
d = run('latch_d', l)
f = run('latch_f', l.replace('.tran 0.1ns 50ns', '.tran 0.1ns 50ns 0 10ps'))
cd = cross(d['time'], d['v(3)'], 2.5, 36.7e-9); cf = cross(f['time'], f['v(3)'], 2.5, 36.7e-9)
v4 = at(f['time'], f['v(4)'], 10.1e-9)
out.append('latch %.0fps v4 %.4f' % (abs(cd - cf) * 1e12, v4)); ok &= abs(cd - cf) <= 62e-12 and abs(v4 - 1.6377) <= 0.010
# stack
s = deck('stack3.cir'); fails = []
for lev in (1, 2, 3):
    for mx in ('1p', '2p', '5p', '10p', '20p', '50p', None):
        txt = s.replace('Level=3', 'Level=%d' % lev)
        txt = re.sub(r'^\.tran.*$', '.tran 0.005n 60n' + (' 0 ' + mx if mx else ''), txt, flags=re.M)
        r = run('stack', txt)
        if r is None or r['time'][-1] < 60e-9 * (1 - 1e-9): fails.append('L%d/%s' % (lev, mx or 'def'))
out.append('stack ' + (','.join(fails) if fails else 'ok')); ok &= not fails
# gate2hot
g = run('g2h', deck('gate2hot.cir'))
gt = g['time'][-1] if g else 0
out.append('gate2hot %.2fns' % (gt * 1e9)); ok &= gt >= 100e-9 * (1 - 1e-9)
# gateramp
g = run('gr', deck('gateramp.cir'))
i1, i2 = g['vg1#branch'], g['vg2#branch']
acc = [k for k in range(3, len(i1)) if g['g2'][k] < -0.5]
worst = max(max(abs(i1[k] + 86.33e-6), abs(i2[k] + 86.33e-6)) for k in acc)
out.append('gateramp dev %.2guA' % (worst * 1e6)); ok &= worst < 0.01e-6
print(('PASS ' if ok else 'FAIL ') + ' | '.join(out))
