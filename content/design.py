# Writes the parameter tables of the shipped content (packs and dailies).
import json, random, sys, os
OUT = sys.argv[1]
PACKS = [20, 24, 26, 28, 30, 32, 34, 36, 38, 40]
rng = random.Random(20261223)

# Shapes: (W, H, L, fill, [(sym, lo, hi)]) amount ranges where layouts come out reliably.
SHAPES = [
  # small
  (7,7,2,60, [(0,28,44),(1,32,44),(3,32,48)]),
  (6,6,3,60, [(0,36,44),(1,40,48),(3,40,40)]),
  (10,6,2,50,[(0,28,44),(1,32,40),(3,28,48)]),
  (10,5,3,50,[(0,40,52),(1,44,52),(3,40,52)]),
  (6,10,3,40,[(0,36,48),(1,40,48),(3,40,44)]),
  (8,8,2,60, [(0,36,56),(1,36,36),(3,40,48)]),
  (7,7,3,60, [(0,48,60),(1,52,60),(3,52,64)]),
  (5,11,3,50,[(0,44,56),(1,48,52),(3,48,56)]),
  (6,6,4,50, [(0,44,52),(1,48,52)]),
  # middle
  (6,10,3,60,[(0,60,80),(1,64,76),(3,68,72)]),
  (10,6,3,60,[(0,60,72),(1,60,76),(3,68,72)]),
  (8,8,3,60, [(0,64,84),(1,68,84),(3,64,84)]),
  (7,8,4,50, [(0,64,80),(1,72,80),(3,72,80)]),
  (8,8,4,50, [(0,76,88),(1,76,84)]),
  (9,9,3,60, [(0,80,104),(1,84,100),(3,88,108)]),
  (10,8,3,60,[(0,76,104),(1,80,104),(3,84,104)]),
  (9,11,3,50,[(0,80,108),(1,84,108),(3,84,104)]),
  (10,6,2,100,[(0,64,96),(1,64,96),(3,68,100)]),
  (6,6,4,100,[(0,76,88),(1,84,92)]),
  (7,7,5,60, [(0,84,100),(1,88,96)]),
  # large
  (8,8,4,60, [(0,92,104),(1,88,108),(3,96,100)]),
  (10,10,3,60,[(0,96,132),(1,100,124),(3,100,136)]),
  (9,11,3,60,[(0,96,132),(1,96,128),(3,104,128)]),
  (10,8,4,60,[(0,112,128),(1,116,132),(3,116,144)]),
  (9,10,4,60,[(0,124,144),(1,120,144),(3,132,144)]),
  (8,9,4,60, [(0,96,120),(1,104,120)]),
  (8,9,5,60, [(0,128,144),(1,128,144),(3,128,144)]),
  (8,8,5,60, [(0,108,124),(1,112,132),(3,116,124)]),
  (7,8,5,60, [(0,104,116),(1,96,116)]),
  (7,7,6,60, [(0,104,116),(1,108,120)]),
  (8,9,6,50, [(0,128,144),(1,136,144),(3,144,144)]),
  (10,8,3,100,[(0,136,144),(1,136,144),(3,140,144)]),
  (7,8,4,100,[(0,124,140),(1,128,144)]),
  (7,7,5,100,[(0,128,140),(1,136,144)]),
  (10,6,3,100,[(0,100,124),(1,104,132),(3,120,140)]),
  (5,11,3,100,[(0,92,112),(1,104,124)]),
]
OPTIONS = []
for (w,h,l,f,ranges) in SHAPES:
  for (s,lo,hi) in ranges:
    for a in range(lo, hi+1, 4):
      OPTIONS.append((w,h,l,f,s,a))

ELEPHANT = []
for (w,h,l,f,lo,hi) in [(9,9,2,60,40,68),(10,10,2,60,44,84),(8,8,3,60,56,72),(9,9,3,60,76,100),(10,8,3,60,76,96),
                        (9,11,3,60,92,124),(10,10,3,60,96,124),(10,8,4,60,100,128),(9,10,4,60,132,140),(8,9,4,60,92,112)]:
  for s_ in (0, 1):
    for a in range(lo, hi+1, 4): ELEPHANT.append((w,h,l,f,s_,a))

# Mean win rates of shapes measured by a sweep of plain layouts (shape-rates.json: "W,H,L,fill,sym,amount"
# and ",E" for layouts with two elephants).
RATES = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "shape-rates.json")))

def rate_of(o, elephant):
  return RATES.get(",".join(map(str, o)) + (",E" if elephant else ""))

def pick_shape(amount, target, srng, opts, elephant):
  # among the shapes of about this amount, those whose measured win rate is nearest the target
  near = [o for o in opts if abs(o[5] - amount) <= 8 and rate_of(o, elephant) is not None]
  if not near:
    c = sorted(opts, key=lambda o: (abs(o[5]-amount), srng.random()))
    return srng.choice(c[:6])
  near.sort(key=lambda o: (abs(rate_of(o, elephant) - target) + abs(o[5] - amount) / 4, srng.random()))
  return srng.choice(near[:3])

# Special kinds, each a generator of list entries for a level (sym gives the multiple).
# kind: (list, make(sym, strength) -> entry text)
def mult(sym): return 4 if sym == 3 else (2 if sym in (1,2) else 2)
def amt(sym, base):
  m = mult(sym); return max(m, (base + m - 1)//m*m)
KINDS = {
  'panda':    ('obj', lambda s,k: f"0_{amt(s,2+2*k)}_1x1"),
  'hidden':   ('blk', lambda s,k: f"0_{amt(s,2+2*k)}_1x1"),
  'frozen':   ('blk', lambda s,k: f"1_{amt(s,2+2*k)}_1x1"),
  'rabbit':   ('obj', lambda s,k: f"1_{amt(s,2+2*k)}_1x1"),
  'lightning':('pw',  lambda s,k: f"0_2_1x1"),
  'wrap':     ('blk', lambda s,k: f"2_{amt(s,2+2*k)}_1x1"),
  'monkey':   ('obj', lambda s,k: f"2_{amt(s,2+2*k)}_1x1"),
  'flip':     ('blk', lambda s,k: f"4_{amt(s,2+2*k)}_1x1"),
  'elephant': ('obj', lambda s,k: f"6_2_2x2"),
  'chameleon':('obj', lambda s,k: f"3_{amt(s,1+k)}_1x1"),
  'wrap2':    ('blk', lambda s,k: f"3_{amt(s,2+k)}_1x1"),
  'lion':     ('obj', lambda s,k: f"4_{amt(s,2+2*k)}_1x1"),
  'ostrich':  ('obj', lambda s,k: f"5_{amt(s,2+k)}_1x1"),
  'penguin':  ('obj', lambda s,k: f"7_{amt(s,2+2*k)}_1x1"),
  'beaver':   ('obj', lambda s,k: f"8_{amt(s,2+2*k)}_1x1"),
}
# (pack, level) where each kind first appears
INTRO = [((1,6),'panda'),((1,12),'hidden'),((1,17),'frozen'),
         ((2,4),'rabbit'),((2,10),'lightning'),((2,17),'wrap'),
         ((3,4),'monkey'),((3,11),'flip'),((3,19),'elephant'),
         ((4,4),'chameleon'),((4,12),'wrap2'),((4,21),'lion'),
         ((5,4),'ostrich'),((5,14),'penguin'),((5,24),'beaver')]

def row(lvid, name, mode, sym, shape, objs, blks, pws, target):
  w,h,l,f,s,a = shape
  lst = lambda xs: "[" + ";".join(xs) + "]" if xs else ""
  return f"{lvid},{name},{mode},{lst(objs)},,,{w},{h},{l},{lst(blks)},{lst(pws)},{a},{target},{s},{f},0,0,0,0,5"

REROLL = {}
if os.path.exists(sys.argv[2] if len(sys.argv) > 2 else ''):
  for line in open(sys.argv[2]):
    t, i = line.split(); REROLL[(t, int(i))] = REROLL.get((t, int(i)), 0) + 1
def level(table, lvid, name, amount, target, kinds, strength):
  srng = random.Random(f"{table}-{lvid}-{REROLL.get((table, lvid), 0)}")
  if 'lightning' in kinds and not any(KINDS[k][0] == 'obj' for k in kinds):
    kinds = kinds + ['panda']
  blockers = any(KINDS[k][0] == 'blk' and k != 'hidden' for k in kinds)
  opts = ELEPHANT if 'elephant' in kinds else OPTIONS
  if blockers: opts = [o for o in opts if o[4] == 0]
  # a chameleon sits on a tile closed in on all four sides: dense boards only
  if 'chameleon' in kinds: opts = [o for o in opts if o[3] >= 60] or opts
  shape = pick_shape(amount, target, srng, opts, 'elephant' in kinds)
  s = shape[4]
  objs, blks, pws = [], [], []
  for k in kinds:
    where, make = KINDS[k]
    e = make(s, strength)
    if where == 'blk' and not e.startswith('0_') and s != 0:
      t, a_, sz = e.split('_'); m = mult(s) * shape[2]
      e = f"{t}_{max(m, int(a_) // m * m)}_{sz}"
    (objs if where == 'obj' else blks if where == 'blk' else pws).append(e)
  mode = 1 if objs else 0
  return row(lvid, name, mode, s, shape, objs, blks, pws, target)

HEADER = "LevelId,Name,Mode,Objectives,Note,Note2,Width,Height,Layers,Blockers,Powerups,Amount,WinRate,Symmetry,BaseFill,OddPriority,Star1,Star2,Star3,Reward"
os.makedirs(OUT, exist_ok=True)
known = []
total = sum(PACKS)
g = 0
for p, n in enumerate(PACKS, start=1):
  lines = [HEADER]
  for i in range(1, n+1):
    t = g / (total - 1)               # 0 .. 1 over the whole game
    u = (i - 1) / max(1, n - 1)       # 0 .. 1 within the pack
    amount = 40 + 100 * (0.75 * t + 0.25 * u) ** 0.9
    target = round(92 - 55 * (0.7 * t + 0.3 * u))
    intro = [k for (pl, k) in INTRO if pl == (p, i)]
    if intro:
      kinds = intro
      amount = max(40, amount - 20)
      target = min(95, target + 10)
      strength = 0
      name = "new " + intro[0]
    else:
      # later levels mix more kinds; a plain level now and then
      r = rng.random()
      nk = 0 if (r < 0.25 and p < 6) or r < 0.12 else (1 if p < 5 or r < 0.55 else (2 if p < 8 or r < 0.8 else 3))
      nk = min(nk, len(known))
      # the newest kind is the likeliest
      weights = [1 + 2 * (j == len(known) - 1) for j in range(len(known))]
      kinds = []
      while len(kinds) < nk:
        k = rng.choices(known, weights)[0]
        if k not in kinds: kinds.append(k)
      strength = min(3, int(t * 4) + rng.choice([0, 0, 1]))
      if i == 1 and p > 1:
        # each pack opens with a plain level, lighter than the last of the pack before
        kinds = []
        target = min(95, target + 8)
    # two objective kinds of the fence stage and the chameleon at once are hard to place: one at a time
    if 'ostrich' in kinds and 'chameleon' in kinds: kinds.remove('chameleon')
    if 'chameleon' in kinds and sum(KINDS[k][0] == 'obj' for k in kinds) >= 3: kinds.remove('chameleon')
    # frozen tiles among tiles wrapped on four sides leave few deals the smart player clears
    if 'frozen' in kinds and 'wrap2' in kinds: kinds.remove('frozen')
    if not intro: name = "+".join(kinds) if kinds else "classic"
    lines.append(level(f'pack{p:02d}', i, name, 2 * round(amount / 2), target, kinds, strength))
    known += [k for k in intro if k not in known]
    g += 1
  open(f"{OUT}/pack{p:02d}.csv", "w").write("\n".join(lines) + "\n")

# Dailies: a repeating week of light and harder days, sizes and kinds from the whole game.
lines = [HEADER]
WEEK = [0.15, 0.35, 0.2, 0.55, 0.3, 0.7, 0.45]
for d in range(1, 91):
  x = WEEK[(d - 1) % 7] + 0.15 * ((d - 1) // 7) / 12
  amount = 44 + 96 * x
  target = round(88 - 50 * x)
  r = rng.random()
  nk = 0 if r < 0.2 else (1 if r < 0.65 else 2)
  kinds = rng.sample(known, nk)
  if 'ostrich' in kinds and 'chameleon' in kinds: kinds.remove('chameleon')
  lines.append(level("daily", d, "daily " + ("+".join(kinds) or "classic"), 2 * round(amount / 2), target, kinds, int(3 * x)))
open(f"{OUT}/daily.csv", "w").write("\n".join(lines) + "\n")
