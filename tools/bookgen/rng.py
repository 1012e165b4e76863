"""A small pseudo-random generator of our own.

Python's random module may change its algorithms between versions; this one is a fixed 64-bit
linear congruential generator, so a seed gives the same book on every machine.
"""

_MASK = (1 << 64) - 1


class Rng:
    def __init__(self, seed):
        self._state = (seed * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & _MASK
        for _ in range(4):
            self._next()

    def _next(self):
        self._state = (self._state * 6364136223846793005 + 1442695040888963407) & _MASK
        return self._state >> 33

    def below(self, n):
        """An integer in [0, n)."""
        return self._next() % n

    def between(self, lo, hi):
        """An integer in [lo, hi]."""
        return lo + self.below(hi - lo + 1)

    def choice(self, items):
        return items[self.below(len(items))]

    def chance(self, percent):
        return self.below(100) < percent

    def fork(self, salt):
        """An independent generator, so one part of a chapter does not shift another."""
        return Rng((self._next() << 16) ^ salt)
