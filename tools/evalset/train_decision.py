#!/usr/bin/env python3
"""Learns Find's decision from drawn evaluation sets and writes it as C++.

    train_decision.py OUT_INC SET_DIR...

Each SET_DIR is one that make_evalset.sh --draw made, with candidates.txt
beside its truth.csv: what ozo-finder-candidates printed for its wet takes
(one line a candidate: the take's name, its frequency and its features). A
candidate is a resonance when it lies within max(one 2048-point bin, f / 2Q)
of one of the take's injected ones, as score.sh counts a find.

Fits an ensemble of small trees (scikit-learn's histogram gradient boosting,
fixed settings and random state, no early stopping) on every set, checks that the
trees as written give sklearn's own answer on every candidate, and writes
them to OUT_INC for source/analysis/DecisionForest.cpp. Before that, prints
what the decision does on the sets cross-validated five ways by set (each
fifth judged by trees fitted on the rest), as found / picks elsewhere /
picks on the clean takes.
"""
import csv, os, sys
import numpy as np
from sklearn.ensemble import HistGradientBoostingClassifier

# As ResonanceFinder.cpp has them.
FEATURES = 75            # FinderCandidates::FEATURES
LOG_ODDS = 0.405         # RESONANCE_LOG_ODDS
WITHIN_LIMITS_LOG_ODDS = -0.5
ABSOLUTE_DB, RELATIVE_DB, NARROWEST_BINS = np.float32(6.5), np.float32(3.0), np.float32(1.8)
QUIET_ABSOLUTE_DB, QUIET_RELATIVE_DB = np.float32(5.0), np.float32(4.5)
SCATTERS_ABOVE_TYPICAL = np.float32(2.5)
MOST_FOUND = 4
SETTINGS = dict(max_iter=300, learning_rate=0.05, max_depth=4, l2_regularization=1.0, early_stopping=False, random_state=0)


def load_set(folder):
    truth = {}
    with open(os.path.join(folder, 'truth.csv')) as f:
        for row in csv.DictReader(f):
            take = truth.setdefault(row['clip'], {'rate': int(row['rate']), 'res': [], 'f': [], 'X': []})
            if row['freq_hz']:
                take['res'].append((float(row['freq_hz']), float(row['q'])))
    with open(os.path.join(folder, 'candidates.txt')) as f:
        for line in f:
            p = line.split()
            if len(p) != 2 + FEATURES or p[0] not in truth:
                sys.exit('train_decision: %s/candidates.txt: a line that is not a candidate of a take: %s' % (folder, line[:80]))
            truth[p[0]]['f'].append(float(p[1]))
            truth[p[0]]['X'].append([float(v) for v in p[2:]])
    takes = []
    for name in sorted(truth):
        t = truth[name]
        t['X'] = np.array(t['X'], dtype=np.float32).reshape(-1, FEATURES)
        t['y'] = np.array([any(abs(f - rf) <= max(t['rate'] / 2048, rf / (2 * q)) for rf, q in t['res']) for f in t['f']], bool)
        takes.append(t)
    return takes


def picks(take, log_odds):
    """The decision as the finder takes it (leaving out steady tones).
    Features 0, 3, 4 and 5: the candidate's score, the typical one, their
    scatter and its narrower width."""
    X, out = take['X'], []
    score_, typical, scatter, narrow = X[:, 0], X[:, 3], X[:, 4], X[:, 5]
    if len(X) > 2:
        absolute = np.clip(typical + QUIET_RELATIVE_DB, QUIET_ABSOLUTE_DB, ABSOLUTE_DB)
        relative = np.maximum(RELATIVE_DB, SCATTERS_ABOVE_TYPICAL * scatter)
    else:
        absolute, relative = np.full(len(X), ABSOLUTE_DB), np.full(len(X), RELATIVE_DB)
    within = (score_ >= absolute) & (score_ - typical >= relative) & (narrow >= NARROWEST_BINS)
    for i in np.argsort(-log_odds, kind='stable'):
        if len(out) >= MOST_FOUND:
            break
        if log_odds[i] < (WITHIN_LIMITS_LOG_ODDS if within[i] else LOG_ODDS):
            continue
        if len(X) > 2 and X[i, 1] < SCATTERS_ABOVE_TYPICAL * X[i, 4]:
            continue
        if any(abs(take['f'][i] - o) < 2 * take['rate'] / 2048 for o in out):
            continue
        out.append(take['f'][i])
    return out


def paired(take, chosen):
    """How many of a take's resonances its picks find, each pick paired with
    at most one, so that as many are found as can be (as score.sh pairs them)."""
    reach = [[i for i, (rf, q) in enumerate(take['res']) if abs(f - rf) <= max(take['rate'] / 2048, rf / (2 * q))] for f in chosen]

    def most(j, used):
        if j == len(chosen):
            return 0
        return max([most(j + 1, used)] + [1 + most(j + 1, used | {i}) for i in reach[j] if i not in used])
    return most(0, frozenset())


def score(takes, chosen):
    found = resonances = elsewhere = picked = clean = 0
    for t, p in zip(takes, chosen):
        resonances += len(t['res'])
        if not t['res']:
            clean += len(p)
            continue
        hits = paired(t, p)
        picked += len(p)
        found += hits
        elsewhere += len(p) - hits
    return found, resonances, elsewhere, picked, clean


def stack(takes):
    takes = [t for t in takes if len(t['X'])]
    return np.vstack([t['X'] for t in takes]).astype(np.float64), np.concatenate([t['y'] for t in takes])


def flatten(model):
    """The trees as (feature, threshold, left, right, value) rows, roots apart."""
    nodes, roots = [], []
    for (tree,) in model._predictors:
        base = len(nodes)
        roots.append(base)
        for n in tree.nodes:
            if n['is_leaf']:
                nodes.append((-1, 0.0, 0, 0, float(n['value'])))
                continue
            # x <= t for a float x is x <= the largest float not above t.
            t = np.float32(n['num_threshold'])
            if float(t) > float(n['num_threshold']):
                t = np.nextafter(t, np.float32(-np.inf))
            nodes.append((int(n['feature_idx']), t, base + int(n['left']), base + int(n['right']), 0.0))
    if len(nodes) > 65535:
        sys.exit('train_decision: %d nodes do not fit the table\'s 16-bit links' % len(nodes))
    return float(np.ravel(model._baseline_prediction)[0]), roots, nodes


def as_written(baseline, roots, nodes, x):
    total = baseline
    for r in roots:
        n = nodes[r]
        while n[0] >= 0:
            n = nodes[n[2] if np.float32(x[n[0]]) <= n[1] else n[3]]
        total += n[4]
    return total


def write(path, baseline, roots, nodes, about):
    with open(path, 'w') as f:
        f.write('// Written by tools/evalset/train_decision.py (%s): do not edit.\n' % about)
        f.write('constexpr double FOREST_BASELINE = %r;\n' % baseline)
        f.write('constexpr int FOREST_TREES = %d;\n' % len(roots))
        f.write('constexpr std::uint16_t FOREST_ROOTS[FOREST_TREES] = {\n')
        for i in range(0, len(roots), 16):
            f.write('    ' + ', '.join(str(r) for r in roots[i:i + 16]) + ',\n')
        f.write('};\n')
        f.write('constexpr ForestNode FOREST_NODES[] = {\n')
        for feature, t, left, right, value in nodes:
            if feature < 0:
                f.write('    { -1, 0.0f, 0, 0, %r },\n' % value)
            else:
                f.write('    { %d, %sf, %d, %d, 0.0 },\n' % (feature, np.format_float_scientific(t, unique=True), left, right))
        f.write('};\n')


def main():
    if len(sys.argv) < 3:
        sys.exit('usage: train_decision.py OUT_INC SET_DIR...')
    out, folders = sys.argv[1], sys.argv[2:]
    sets = [load_set(f) for f in folders]
    print('train_decision: %d sets, %d takes, %d candidates, %d of them resonances' %
          (len(sets), sum(len(s) for s in sets), sum(len(t['X']) for s in sets for t in s), sum(int(t['y'].sum()) for s in sets for t in s)))

    if len(sets) >= 5:
        total = np.zeros(5, int)
        for fold in range(5):
            held = [s for i, s in enumerate(sets) if i % 5 == fold]
            model = HistGradientBoostingClassifier(**SETTINGS).fit(*stack([t for i, s in enumerate(sets) if i % 5 != fold for t in s]))
            for s in held:
                total += score(s, [picks(t, model.decision_function(t['X'].astype(np.float64))) if len(t['X']) else [] for t in s])
        print('cross-validated by set: found %d of %d (%.0f %%), %d of %d picks elsewhere (%.0f %%), %d picks on the clean takes of %d sets'
              % (total[0], total[1], 100.0 * total[0] / max(total[1], 1), total[2], total[3], 100.0 * total[2] / max(total[3], 1), total[4], len(sets)))

    X, y = stack([t for s in sets for t in s])
    model = HistGradientBoostingClassifier(**SETTINGS).fit(X, y)
    baseline, roots, nodes = flatten(model)
    expected = model.decision_function(X)
    worst = max(abs(as_written(baseline, roots, nodes, x) - e) for x, e in zip(X.astype(np.float32), expected))
    if worst > 1e-9:
        sys.exit('train_decision: the trees as written read %g away from sklearn\'s own' % worst)
    write(out, baseline, roots, nodes, '%d sets, %d candidates, sklearn %s' % (len(sets), len(X), __import__('sklearn').__version__))
    print('train_decision: %d trees, %d nodes, written to %s' % (len(roots), len(nodes), out))


if __name__ == '__main__':
    main()
