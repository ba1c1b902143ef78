"""Colours as the figure layer takes them.

Anywhere a colour is taken it may be: a CSS colour name ("steelblue"), one
of the ten colours of the cycle ("C0" .. "C9", or "tab:blue" .. "tab:cyan"),
"#rrggbb", "#rrggbbaa" or "#rgb", a grey level as a string of a number in
0..1 ("0.5"), "none" (transparent), or a tuple of three or four numbers in
0..1. `to_rgba` turns any of them into an (r, g, b, a) tuple of floats and
raises ValueError or TypeError naming the argument for anything else.
"""
import numbers

# The cycle: ten colours that stay distinguishable from one another (the
# widely used tab10 set), in the order the axes hand them out.
CYCLE_NAMES = ("tab:blue", "tab:orange", "tab:green", "tab:red", "tab:purple",
               "tab:brown", "tab:pink", "tab:gray", "tab:olive", "tab:cyan")
CYCLE_HEX = ("#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
             "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf")

# The named colours of CSS Color Module Level 4.
CSS_COLORS = {
    "aliceblue": "#f0f8ff", "antiquewhite": "#faebd7", "aqua": "#00ffff",
    "aquamarine": "#7fffd4", "azure": "#f0ffff", "beige": "#f5f5dc", "bisque": "#ffe4c4",
    "black": "#000000", "blanchedalmond": "#ffebcd", "blue": "#0000ff",
    "blueviolet": "#8a2be2", "brown": "#a52a2a", "burlywood": "#deb887",
    "cadetblue": "#5f9ea0", "chartreuse": "#7fff00", "chocolate": "#d2691e",
    "coral": "#ff7f50", "cornflowerblue": "#6495ed", "cornsilk": "#fff8dc",
    "crimson": "#dc143c", "cyan": "#00ffff", "darkblue": "#00008b", "darkcyan": "#008b8b",
    "darkgoldenrod": "#b8860b", "darkgray": "#a9a9a9", "darkgreen": "#006400",
    "darkgrey": "#a9a9a9", "darkkhaki": "#bdb76b", "darkmagenta": "#8b008b",
    "darkolivegreen": "#556b2f", "darkorange": "#ff8c00", "darkorchid": "#9932cc",
    "darkred": "#8b0000", "darksalmon": "#e9967a", "darkseagreen": "#8fbc8f",
    "darkslateblue": "#483d8b", "darkslategray": "#2f4f4f", "darkslategrey": "#2f4f4f",
    "darkturquoise": "#00ced1", "darkviolet": "#9400d3", "deeppink": "#ff1493",
    "deepskyblue": "#00bfff", "dimgray": "#696969", "dimgrey": "#696969",
    "dodgerblue": "#1e90ff", "firebrick": "#b22222", "floralwhite": "#fffaf0",
    "forestgreen": "#228b22", "fuchsia": "#ff00ff", "gainsboro": "#dcdcdc",
    "ghostwhite": "#f8f8ff", "gold": "#ffd700", "goldenrod": "#daa520", "gray": "#808080",
    "green": "#008000", "greenyellow": "#adff2f", "grey": "#808080", "honeydew": "#f0fff0",
    "hotpink": "#ff69b4", "indianred": "#cd5c5c", "indigo": "#4b0082", "ivory": "#fffff0",
    "khaki": "#f0e68c", "lavender": "#e6e6fa", "lavenderblush": "#fff0f5",
    "lawngreen": "#7cfc00", "lemonchiffon": "#fffacd", "lightblue": "#add8e6",
    "lightcoral": "#f08080", "lightcyan": "#e0ffff", "lightgoldenrodyellow": "#fafad2",
    "lightgray": "#d3d3d3", "lightgreen": "#90ee90", "lightgrey": "#d3d3d3",
    "lightpink": "#ffb6c1", "lightsalmon": "#ffa07a", "lightseagreen": "#20b2aa",
    "lightskyblue": "#87cefa", "lightslategray": "#778899", "lightslategrey": "#778899",
    "lightsteelblue": "#b0c4de", "lightyellow": "#ffffe0", "lime": "#00ff00",
    "limegreen": "#32cd32", "linen": "#faf0e6", "magenta": "#ff00ff", "maroon": "#800000",
    "mediumaquamarine": "#66cdaa", "mediumblue": "#0000cd", "mediumorchid": "#ba55d3",
    "mediumpurple": "#9370db", "mediumseagreen": "#3cb371", "mediumslateblue": "#7b68ee",
    "mediumspringgreen": "#00fa9a", "mediumturquoise": "#48d1cc",
    "mediumvioletred": "#c71585", "midnightblue": "#191970", "mintcream": "#f5fffa",
    "mistyrose": "#ffe4e1", "moccasin": "#ffe4b5", "navajowhite": "#ffdead",
    "navy": "#000080", "oldlace": "#fdf5e6", "olive": "#808000", "olivedrab": "#6b8e23",
    "orange": "#ffa500", "orangered": "#ff4500", "orchid": "#da70d6",
    "palegoldenrod": "#eee8aa", "palegreen": "#98fb98", "paleturquoise": "#afeeee",
    "palevioletred": "#db7093", "papayawhip": "#ffefd5", "peachpuff": "#ffdab9",
    "peru": "#cd853f", "pink": "#ffc0cb", "plum": "#dda0dd", "powderblue": "#b0e0e6",
    "purple": "#800080", "rebeccapurple": "#663399", "red": "#ff0000",
    "rosybrown": "#bc8f8f", "royalblue": "#4169e1", "saddlebrown": "#8b4513",
    "salmon": "#fa8072", "sandybrown": "#f4a460", "seagreen": "#2e8b57",
    "seashell": "#fff5ee", "sienna": "#a0522d", "silver": "#c0c0c0", "skyblue": "#87ceeb",
    "slateblue": "#6a5acd", "slategray": "#708090", "slategrey": "#708090",
    "snow": "#fffafa", "springgreen": "#00ff7f", "steelblue": "#4682b4", "tan": "#d2b48c",
    "teal": "#008080", "thistle": "#d8bfd8", "tomato": "#ff6347", "turquoise": "#40e0d0",
    "violet": "#ee82ee", "wheat": "#f5deb3", "white": "#ffffff", "whitesmoke": "#f5f5f5",
    "yellow": "#ffff00", "yellowgreen": "#9acd32",
}

# Single letters many scientists type.
SHORT_NAMES = {"b": "#0000ff", "g": "#008000", "r": "#ff0000", "c": "#00bfbf",
               "m": "#bf00bf", "y": "#bfbf00", "k": "#000000", "w": "#ffffff"}

_NAMED = dict(CSS_COLORS)
_NAMED.update(SHORT_NAMES)
_NAMED.update(zip(CYCLE_NAMES, CYCLE_HEX))
_NAMED.update({"tab:grey": CYCLE_HEX[7]})
_NAMED.update({"C%d" % i: h for i, h in enumerate(CYCLE_HEX)})


def _from_hex(text, argument):
    digits = text[1:]
    if len(digits) == 3:
        digits = "".join(c * 2 for c in digits)
    if len(digits) not in (6, 8):
        raise ValueError("%s: %r is not a colour ('#rrggbb', '#rrggbbaa' or '#rgb')"
                         % (argument, text))
    try:
        values = [int(digits[i:i + 2], 16) / 255.0 for i in range(0, len(digits), 2)]
    except ValueError:
        raise ValueError("%s: %r is not a colour (hexadecimal digits expected)"
                         % (argument, text)) from None
    if len(values) == 3:
        values.append(1.0)
    return tuple(values)


def to_rgba(color, argument="color", alpha=None):
    """(r, g, b, a) floats in 0..1 for any colour the figure layer takes;
    `alpha`, when given, replaces the alpha."""
    if isinstance(color, str):
        text = color.strip()
        key = text if text.startswith("C") else text.lower()
        if key == "none":
            rgba = (0.0, 0.0, 0.0, 0.0)
        elif key in _NAMED:
            rgba = _from_hex(_NAMED[key], argument)
        elif key.startswith("#"):
            rgba = _from_hex(key, argument)
        else:
            try:
                grey = float(key)
            except ValueError:
                raise ValueError("%s: unknown colour name %r" % (argument, color)) from None
            if not 0.0 <= grey <= 1.0:
                raise ValueError("%s: a grey level must lie in 0..1, not %r" % (argument, color))
            rgba = (grey, grey, grey, 1.0)
    else:
        try:
            values = tuple(color)
        except TypeError:
            raise TypeError("%s: a colour name, '#rrggbb' or an RGB(A) tuple, not %s"
                            % (argument, type(color).__name__)) from None
        if len(values) not in (3, 4) or not all(
                isinstance(v, numbers.Real) and not isinstance(v, bool) for v in values):
            raise ValueError("%s: an RGB(A) tuple has three or four numbers, not %r"
                             % (argument, color))
        values = tuple(float(v) for v in values)
        if not all(0.0 <= v <= 1.0 for v in values):
            raise ValueError("%s: RGB(A) values lie in 0..1, not %r" % (argument, color))
        rgba = values if len(values) == 4 else values + (1.0,)
    if alpha is not None:
        rgba = rgba[:3] + (float(alpha),)
    return rgba


def cycle_color(index):
    """The colour of the cycle at `index` (the cycle repeats after ten)."""
    return _from_hex(CYCLE_HEX[index % len(CYCLE_HEX)], "color")
