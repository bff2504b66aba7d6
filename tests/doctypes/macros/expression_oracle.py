#!/usr/bin/python3
"""Random arithmetic expressions and their values as Python computes them.

Writes one line per expression: the expression as the evaluator reads it, a tab, and
either the value (repr of a float) or "error". Python groups the expression by its own
grammar ("^" becomes "**"); every number is a float whose operations refuse an infinite,
NaN or complex result, so that an error anywhere in the expression is an error of the
whole, as it is for the evaluator.

usage: expression_oracle.py SEED COUNT
"""

import math
import random
import sys


def checked(value):
    if not isinstance(value, float) or not math.isfinite(value):
        raise ArithmeticError("not a finite real number")
    return F(value)


class F(float):
    def __add__(self, other): return checked(float.__add__(self, other))
    def __sub__(self, other): return checked(float.__sub__(self, other))
    def __mul__(self, other): return checked(float.__mul__(self, other))
    def __truediv__(self, other): return checked(float.__truediv__(self, other))
    def __pow__(self, other): return checked(float.__pow__(self, other))
    def __neg__(self): return F(float.__neg__(self))
    def __pos__(self): return self


FUNCTIONS = {
    "sin": math.sin, "cos": math.cos, "tan": math.tan, "arctan": math.atan,
    "log": math.log10, "ln": math.log, "exp": math.exp, "sqrt": math.sqrt,
}
NAMESPACE = {"F": F, "x": F(1.0)}
NAMESPACE.update({name: (lambda f: lambda a: checked(f(a)))(f) for name, f in FUNCTIONS.items()})


class Generator:
    def __init__(self, seed):
        self.random = random.Random(seed)

    def number(self):
        r = self.random
        whole = str(r.choice([0, 1, 2, 3, 5, 10, r.randint(0, 999)]))
        if r.random() < 0.4:
            digits = str(r.randint(0, 999)).rjust(r.randint(1, 3), "0")
            point = r.choice([".", ","])
            return whole + point + digits, "F(%s.%s)" % (whole, digits)
        return whole, "F(%s.0)" % whole

    def operand(self, depth):
        r = self.random
        ours, python = "", ""
        for _ in range(r.choice([0, 0, 0, 1, 1, 2])):
            sign = r.choice("+-")
            ours += sign
            python += sign
        kind = r.random()
        if depth > 0 and kind < 0.2:
            inner_ours, inner_python = self.expression(depth - 1)
            return ours + "(" + inner_ours + ")", python + "(" + inner_python + ")"
        if depth > 0 and kind < 0.4:
            name = r.choice(sorted(FUNCTIONS))
            inner_ours, inner_python = self.expression(depth - 1)
            shown = name.upper() if r.random() < 0.1 else name
            return (ours + shown + "(" + inner_ours + ")",
                    python + name + "(" + inner_python + ")")
        if kind < 0.5:
            return ours + "x", python + "x"
        number_ours, number_python = self.number()
        return ours + number_ours, python + number_python

    def expression(self, depth):
        r = self.random
        ours, python = self.operand(depth)
        for _ in range(r.randint(0, 3)):
            sign = r.choice("+-*/^")
            right_ours, right_python = self.operand(depth)
            blank = " " if r.random() < 0.1 else ""
            ours += blank + sign + blank + right_ours
            python += ("**" if sign == "^" else sign) + right_python
        return ours, python


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    generator = Generator(seed)
    for _ in range(count):
        ours, python = generator.expression(3)
        try:
            value = eval(python, {"__builtins__": {}}, NAMESPACE)
            result = repr(float(checked(value)))
        except (ArithmeticError, ValueError):
            result = "error"
        print(ours + "\t" + result)


if __name__ == "__main__":
    main()
