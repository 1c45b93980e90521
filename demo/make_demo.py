#!/usr/bin/env python3
"""Writes the sample game directory: magic.dat, skills.dat and zorvia.ini.

Everything here is invented for the project. Run it from anywhere; it writes beside itself.
The catalogues are plain runs of 128-byte records with no header:
  magic.dat   4 bytes mana cost, 50 name, 50 school, 24 reagent
  skills.dat  20 name, 15 attribute, 25 trainer, 68 description
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent

SPELLS = [
    "Ember Dart", "Frost Needle", "Mend Wounds", "Stone Skin", "Gale Step", "Glow Orb",
    "Root Snare", "Ash Cloud", "Tide Call", "Ward of Brass", "Quiet Feet", "Spark Chain",
    "Hearth Warmth", "Mirror Veil", "Thorn Lash", "Rain of Pebbles", "Lantern Wisp",
    "Moss Cushion", "Copper Bolt", "Fog Bank", "Silver Tongue", "Hollow Echo", "Cinder Rain",
    "Owl Sight", "Brine Burst", "Feather Fall", "Iron Grip", "Dusk Mantle", "Sun Lance",
    "Murmur", "Bramble Wall", "Kindle", "Frost Ring", "Salt Circle", "Ghost Lamp",
    "Swift Current", "Mud Trap", "Clear Mind", "Star Shard", "Pine Balm", "Quake Stomp",
    "Hail Volley", "Candle Ward", "Bog Breath", "Pearl Shield", "Sleet Veil", "Amber Cage",
    "Wind Whistle", "Dew Drop", "Slate Armour", "Blink", "Moth Swarm", "Tin Soldier",
    "Reed Pipe", "Garnet Flame", "Snow Blind", "Lichen Heal", "Gravel Storm", "Dawn Song",
    "Last Light",
]

SKILLS = [
    "Whittling", "Herb Lore", "Knot Tying", "Rope Climbing", "Map Making", "Bartering",
    "Lockwork", "Fletching", "Tanning", "Weaving", "Pottery", "Brewing", "Masonry",
    "Glassblowing", "Beekeeping", "Candlemaking", "Sailing", "Tracking", "Juggling",
    "Storytelling", "Dyeing", "Cartography", "Falconry", "Spinning", "Coopering",
    "Stargazing", "Foraging", "Lute Playing", "Dowsing", "Bookbinding", "Riddling",
    "Ice Fishing", "Kite Flying", "Shell Carving", "Chimney Sweeping",
]

SCHOOLS = ["Fire", "Water", "Earth", "Air", "Light", "Shade"]

# Names padded with NUL bytes instead of blanks, and names with blanks before them, as older
# catalogue tools wrote them.
NUL_PADDED_SPELLS = {6, 19, 44}
NUL_PADDED_SKILLS = {3, 27}
LEADING_BLANK_SPELLS = {12}


def field(text, width, pad=b" "):
    data = text.encode("cp1252")[:width]
    return data + pad * (width - len(data))


def magic_records():
    out = b""
    for number, name in enumerate(SPELLS, start=1):
        pad = b"\0" if number in NUL_PADDED_SPELLS else b" "
        shown = ("  " + name) if number in LEADING_BLANK_SPELLS else name
        out += field("%04d" % (number * 7 % 120), 4)
        out += field(shown, 50, pad)
        out += field(SCHOOLS[number % len(SCHOOLS)], 50)
        out += field("reagent-%02d" % number, 24)
    return out


def skill_records():
    out = b""
    for number, name in enumerate(SKILLS, start=1):
        pad = b"\0" if number in NUL_PADDED_SKILLS else b" "
        out += field(name, 20, pad)
        out += field(["STR", "DEX", "INT", "WIS"][number % 4], 15)
        out += field("Trainer %d" % number, 25)
        out += field("Practise %s to get better at it." % name.lower(), 68)
    return out


INI_LINES = [
    "; Zorvia client settings - the game rewrites this file itself.",
    "[display]",
    "clearview=1",
    "width=800",
    "height=600",
    "screenshot=12",
    "gamma = 1.2",
    "",
    "[Active Skill Layer]",
    "Pickpocket=4",
    "Telekenesis=0",
    "Carpentry=17",
    "Mana Thief=2",
    "Alchemy=31",
    "Cooking=9",
    "Animal Taming=0",
    "Healing=55",
    "Berserker=3",
    "Stealth=12",
    "Snooping=1",
    "Lumberjacking=40",
    "Animal Lore=6",
    "Trading=22",
    "Goldsmithing=0",
    "Scribery=5",
    "Fishing=18",
    "Farming=7",
    "Mining=26",
    "Blacksmithing=11",
    "Enchanting=8",
    "",
    "[hotkeys]",
    "sos_f5=7",
    "sos_shiftf5=1025",
    "sos_f6=13",
    "sos_shiftf6=0",
    "sos_f7=1030",
    "sos_shiftf7=60",
    "sos_f8=2",
    "sos_shiftf8=1059",
    "; hotkeys for the number pad are set in the game itself",
    "sos_num1=5",
    "",
    "[Eye Candy]",
    "Fading=1",
    "Scrolling=0",
    "",
    "[Unsupported]",
    "Super3D=0",
    "",
    "[Chat Colours]",
    "colour0_red=255",
    "Colour0_green=255",
    "Colour0_blue=255",
    "colour1_red=128",
    "Colour1_green=128",
    "Colour1_blue=128",
    "colour2_red=0",
    "Colour2_green=0",
    "Colour2_blue=255",
    "colour3_red=255",
    "Colour3_green=0",
    "Colour3_blue=0",
    "colour4_red=0",
    "Colour4_green=200",
    "Colour4_blue=0",
    "colour5_red=64",
    "Colour5_green=224",
    "Colour5_blue=255",
    "colour6_red=192",
    "Colour6_green=96",
    "Colour6_blue=255",
    "",
    "[Network]",
    "server=play.zorvia.example",
    "port=7700",
    "",
    "[Sound]",
    "music volume=60",
    "effects volume=80 ; loud",
]


def main():
    magic = magic_records()
    skills = skill_records()
    assert len(magic) == 60 * 128 and len(skills) == 35 * 128
    (HERE / "magic.dat").write_bytes(magic)
    (HERE / "skills.dat").write_bytes(skills)
    (HERE / "zorvia.ini").write_bytes(("\r\n".join(INI_LINES) + "\r\n").encode("cp1252"))


if __name__ == "__main__":
    main()
