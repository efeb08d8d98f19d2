#!/usr/bin/env python3
"""Checks of the files that the installer archive carries from resources/.

    python3 -B resources_test.py [-v] [TestClass[.test_name] ...]

CTest runs each test class on its own. The JDK check uses the runtime named by
the environment variable JAVA, else the first `java` on PATH.
"""

import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
import xml.etree.ElementTree as ET

TOOLS = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(TOOLS)
MAKER = "com/bv/lumivane/install/"

sys.path.insert(0, TOOLS)
import make_images  # noqa: E402


def read(relative):
    with open(os.path.join(RESOURCES, relative), "rb") as f:
        return f.read()


# ------------------------------------------------------------------ readers


def png_parts(data):
    """IHDR fields, palette, transparency and inflated scanlines of a PNG.
    Raises ValueError for anything a strict reader would refuse."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, chunks = 8, []
    while pos < len(data):
        if pos + 12 > len(data):
            raise ValueError("truncated chunk header at %d" % pos)
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise ValueError("bad %s chunk at %d" % (kind.decode("latin-1"), pos))
        chunks.append((kind, body))
        pos += 12 + length
    kinds = [k for k, _ in chunks]
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or b"IDAT" not in kinds:
        raise ValueError("chunk order %s" % kinds)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    stride = (width * channels * depth + 7) // 8 + 1
    if interlace != 0 or len(raw) != height * stride:
        raise ValueError("%d bytes of scanlines for %dx%d" % (len(raw), width, height))
    if any(raw[y * stride] > 4 for y in range(height)):
        raise ValueError("unknown row filter")
    found = dict(chunks)
    return {"size": (width, height), "header": chunks[0][1], "palette": found.get(b"PLTE"),
            "alpha": found.get(b"tRNS"), "pixels": raw}


def gif_size(data):
    """Screen size of a GIF, checked against its first image's descriptor."""
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("no GIF signature")
    width, height, flags = struct.unpack("<HHB", data[6:11])
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    if data[pos] != 0x2C:
        raise ValueError("no image descriptor after the colour table")
    left, top, w, h = struct.unpack("<HHHH", data[pos + 1:pos + 9])
    if (left, top, w, h) != (0, 0, width, height) or data[-1] != 0x3B:
        raise ValueError("image does not fill the screen, or no trailer")
    return width, height


def argb_digest(picture):
    """SHA-256 of a drawing's pixels as big-endian ARGB words, like the JDK check."""
    channels = []
    for k in (3, 0, 1, 2):
        table = bytes(c[k] for c in picture.palette)
        channels.append(table + bytes(256 - len(table)))
    flat = b"".join(bytes(row) for row in picture.rows)
    out = bytearray(4 * len(flat))
    for k, table in enumerate(channels):
        out[k::4] = flat.translate(table)
    return hashlib.sha256(out).hexdigest()


# ------------------------------------------------------------------ tables

PICTURES = {  # path: (format, width, height)
    "Installer.image": ("png", 129, 296),
    "Heading.image": ("png", 52, 53),
    "JFrameIcon.png": ("png", 1000, 1000),
    "previous.png": ("png", 24, 24),
    "next.png": ("png", 24, 24),
    "checked.png": ("png", 48, 48),
    "config_ok.png": ("png", 24, 24),
    "config_issue.png": ("png", 24, 24),
    "info_small.png": ("png", 16, 16),
    "question_small.png": ("png", 16, 16),
    "home.png": ("png", 16, 16),
    "preferences.png": ("png", 16, 16),
    "open.png": ("png", 16, 16),
    "script.png": ("png", 16, 16),
    "question.png": ("png", 32, 32),
    "messagebox_warning.png": ("png", 32, 32),
    "info.png": ("png", 32, 32),
    "error.png": ("png", 32, 32),
    "flag.eng": ("gif", 24, 19),
    MAKER + "info_small.png": ("png", 16, 16),
    MAKER + "Tarvenix.png": ("png", 16, 16),
    MAKER + "brevalon_logo.png": ("png", 128, 128),
    MAKER + "brevalon_popup_logo.png": ("png", 68, 68),
    MAKER + "arrow.png": ("png", 4096, 4096),
    MAKER + "shield.png": ("png", 575, 535),
    MAKER + "Scoutrel.png": ("png", 60, 60),
    **{"com/izforge/izpack/img/" + icon + ".png": ("png", size, size)
       for icon, size in [("JFrameIcon", 32), ("stepback", 24), ("stepforward", 24),
                          ("check", 48), ("done", 24), ("stop", 24), ("information", 16),
                          ("help", 16), ("tip", 16), ("home", 16), ("preferences", 16),
                          ("open", 16), ("edit", 16), ("link16x16", 16), ("history", 16)]},
}

ICONS = [  # (element, id, image)
    ("icon", "JFrameIcon", "/resources/JFrameIcon.png"),
    ("icon", "stepback", "/resources/previous.png"),
    ("icon", "stepforward", "/resources/next.png"),
    ("icon", "check", "/resources/checked.png"),
    ("icon", "done", "/resources/config_ok.png"),
    ("icon", "stop", "/resources/config_issue.png"),
    ("icon", "information", "/resources/info_small.png"),
    ("icon", "help", "/resources/question_small.png"),
    ("icon", "tip", "/resources/info_small.png"),
    ("icon", "home", "/resources/home.png"),
    ("icon", "preferences", "/resources/preferences.png"),
    ("icon", "open", "/resources/open.png"),
    ("icon", "edit", "/resources/script.png"),
    ("sysicon", "OptionPane.questionIcon", "/resources/question.png"),
    ("sysicon", "OptionPane.warningIcon", "/resources/messagebox_warning.png"),
    ("sysicon", "OptionPane.informationIcon", "/resources/info.png"),
    ("sysicon", "OptionPane.errorIcon", "/resources/error.png"),
]

OVERRIDES = [  # every entry in effect, in file order
    ("com.bv.lumivane.install.QXHTMLHelloPanel.headline",
     "Welcome to the Installation of Tarvenix ${APP_VER}"),
    ("com.bv.lumivane.install.QXLicensePanel.headline", "Tarvenix License agreement"),
    ("com.bv.lumivane.install.QXAnalyticsPanel.headline", "BV Privacy and Terms of Use"),
    ("com.bv.lumivane.install.QXTargetPanel.headline", "Tarvenix Installation path"),
    ("com.bv.lumivane.install.QXShortcutPanel.headline", "Tarvenix Shortcuts setup"),
    ("com.bv.lumivane.install.QXInstallPanel.headline", "Tarvenix Package installation"),
    ("com.bv.lumivane.install.QXFinishPanel.headline", "Tarvenix Installation done"),
    ("installer.reversetitle", "$APP_NAME Installation Wizard "),
    ("installer.quit.reversemessage", "Are you sure you want to cancel installation?"),
    ("installer.quit.reversetitle", "$APP_NAME $APP_VER"),
    ("installer.madewith", "Brevalon"),
    ("HelloPanel.welcome1", "Starting "),
    ("HelloPanel.welcome2", " installation"),
    ("Hello.url", ""),
]

# Base texts that pages and the unpacker compare or print exactly: blanks at the
# ends, spelling and punctuation included.
PINNED_BASE_TEXTS = [
    ("installer.errorMessage", "An error occured"),
    ("installer.cancelled", "Installation cancelled"),
    ("installer.continueQuestion", "Continue anyway?"),
    ("installer.warning", "Warning!"),
    ("InfoPanel.info", "Please read the following information: "),
    ("TargetPanel.info", "Select the installation path: "),
    ("TargetPanel.createdir", "The target directory will be created: "),
    ("FinishPanel.uninst.info", "An uninstaller program has been created in: "),
    ("InstallPanel.begin", " "),
    ("InstallPanel.finished", "[Finished]"),
    ("ShortcutPanel.group.error", "Invalid program group. Please enter an alphnumeric string."),
    ("TargetPanel.syntax.error", "Invalid directory path. Please enter a directory path that "
                                 "meets the operating system's requirements."),
    ("ConsoleInstaller.continueQuitRedisplay", "Press 1 to continue, 2 to quit, 3 to redisplay"),
    ("ConsoleInstaller.acceptRejectRedisplay", "Press 1 to accept, 2 to reject, 3 to redisplay"),
    ("InstallPanel.console.pack", "[ Processing package: {0} ({1}/{2}) ]"),
]

HOME_PAGE = "https://www.brevalon.example/tarvenix"
LANGPACK_NS = "{https://www.brevalon.example/schema/langpack}"
XSI = "{http://www.w3.org/2001/XMLSchema-instance}"


def str_entries(relative):
    """(id, text) of the str children of a message table, in file order."""
    root = ET.parse(os.path.join(RESOURCES, relative)).getroot()
    entries = []
    for child in root:
        if child.tag != "str":
            raise AssertionError("%s: unexpected element %s" % (relative, child.tag))
        text = (child.text or "").strip()
        entries.append((child.get("id"), text if text else child.get("txt")))
    return entries


def effective_messages():
    merged = dict(str_entries("langpacks/eng.xml"))
    merged.update(str_entries("CustomLangPack.xml_eng"))
    return merged


def comments(text):
    return re.findall(r"<!--(.*?)-->", text, re.S)


# ------------------------------------------------------------------ tests


class MessageTablesTest(unittest.TestCase):
    def test_both_tables_have_the_langpack_form(self):
        for relative in ("langpacks/eng.xml", "CustomLangPack.xml_eng"):
            with self.subTest(relative):
                raw = read(relative)
                raw.decode("utf-8")
                root = ET.fromstring(raw)
                self.assertEqual(root.tag, LANGPACK_NS + "langpack")
                self.assertIn(b"<izpack:langpack ", raw)
                self.assertEqual(root.get("version"), "5.0")
                self.assertTrue(root.get(XSI + "schemaLocation"))
                ids = [i for i, _ in str_entries(relative)]
                self.assertNotIn(None, ids)
                # A repeated id silently replaces the earlier text.
                self.assertEqual(len(ids), len(set(ids)), "repeated ids")
                for entry in root:
                    self.assertIsNotNone(entry.get("txt"), entry.get("id"))

    def test_override_table_entries_in_order(self):
        self.assertEqual(str_entries("CustomLangPack.xml_eng"), OVERRIDES)

    def test_override_comments_hold_only_inactive_entries(self):
        text = read("CustomLangPack.xml_eng").decode("utf-8")
        commented = []
        for body in comments(text):
            commented += re.findall(r'<str id="([^"]+)"', body)
        self.assertEqual(len(commented), 4)
        self.assertTrue(commented[0].endswith("Panel.headline"), commented[0])
        self.assertTrue(all(i.startswith("uninstaller.") for i in commented[1:]), commented)
        active = dict(OVERRIDES)
        self.assertFalse([i for i in commented if i in active])

    def test_base_texts_kept_exactly(self):
        base = dict(str_entries("langpacks/eng.xml"))
        for message_id, text in PINNED_BASE_TEXTS:
            with self.subTest(message_id):
                self.assertEqual(base.get(message_id), text)

    def test_message_ids_document_matches_tables(self):
        base = dict(str_entries("langpacks/eng.xml"))
        override = dict(str_entries("CustomLangPack.xml_eng"))
        merged = effective_messages()
        documented = {}
        row = re.compile(r"^\| `([^`]+)` \| `(\".*\")` \| (base|override|both) \| .+ \|$")
        for line in read("MESSAGE_IDS.md").decode("utf-8").splitlines():
            if line.startswith("| `"):
                match = row.match(line)
                self.assertIsNotNone(match, line)
                message_id, text, table = match.groups()
                self.assertNotIn(message_id, documented, "listed twice")
                documented[message_id] = (json.loads(text), table)
        self.assertEqual(sorted(documented), sorted(merged))
        for message_id, (text, table) in documented.items():
            with self.subTest(message_id):
                self.assertEqual(text, merged[message_id])
                where = {(True, False): "base", (False, True): "override", (True, True): "both"}
                self.assertEqual(table, where[(message_id in base, message_id in override)])


class IconTableTest(unittest.TestCase):
    def test_icon_entries_and_their_pictures(self):
        root = ET.parse(os.path.join(RESOURCES, "customicons.xml")).getroot()
        self.assertEqual(root.tag, "icons")
        self.assertEqual([(e.tag, e.get("id"), e.get("res")) for e in root], ICONS)
        for _, icon_id, res in ICONS:
            with self.subTest(icon_id):
                relative = res[len("/resources/"):]
                self.assertEqual(PICTURES[relative][0], "png")
                self.assertTrue(os.path.isfile(os.path.join(RESOURCES, relative)))


class ImagesTest(unittest.TestCase):
    def test_every_picture_is_sound_and_of_its_size(self):
        for relative, (kind, width, height) in PICTURES.items():
            with self.subTest(relative):
                data = read(relative)
                size = png_parts(data)["size"] if kind == "png" else gif_size(data)
                self.assertEqual(size, (width, height))

    def test_no_picture_outside_the_table(self):
        found = []
        for folder, dirs, files in os.walk(RESOURCES):
            dirs[:] = [d for d in dirs if os.path.join(folder, d) != TOOLS]
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    head = f.read(8)
                if head.startswith(b"\x89PNG") or head.startswith(b"GIF8"):
                    found.append(os.path.relpath(os.path.join(folder, name), RESOURCES))
        self.assertEqual(sorted(found), sorted(PICTURES))

    def test_jdk_decodes_every_picture_as_drawn(self):
        java = os.environ.get("JAVA") or shutil.which("java")
        if not java:
            self.skipTest("no Java runtime")
        paths = [os.path.join(RESOURCES, r) for r in make_images.PICTURES]
        result = subprocess.run([java, "-Djava.awt.headless=true",
                                 os.path.join(TOOLS, "ImageDecodeCheck.java")] + paths,
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        decoded = {}
        for line in result.stdout.splitlines():
            path, width, height, digest = line.rsplit(" ", 3)
            decoded[os.path.relpath(path, RESOURCES)] = (int(width), int(height), digest)
        for relative, (_, draw) in make_images.PICTURES.items():
            with self.subTest(relative):
                picture = draw()
                expected = (picture.width, picture.height, argb_digest(picture))
                self.assertEqual(decoded[relative], expected)


class TextsTest(unittest.TestCase):
    MANIFESTS = {
        "META-INF/MANIFEST.MF": (
            124, b"Manifest-Version: 1.0\r\nCreated-By: 5.2.0.M2-33d5a (IzPack)\r\n"
                 b"Main-Class: com.izforge.izpack.installer.bootstrap.Installer\r\n\r\n"),
        "uninstaller-META-INF/MANIFEST.MF": (
            116, b"Manifest-Version: 1.0\r\nCreated-By: 5.2.0.M2-33d5a (IzPack)\r\n"
                 b"Main-Class: com.izforge.izpack.uninstaller.Uninstaller\r\n"),
    }
    CRLF_FILES = ["LicencePanel.licence", MAKER + "Licence_agr0517.txt",
                  MAKER + "admin_uninstall.bat"]

    def test_manifests_exact_bytes(self):
        for relative, (size, expected) in self.MANIFESTS.items():
            with self.subTest(relative):
                data = read(relative)
                self.assertEqual(len(data), size)
                self.assertEqual(data, expected)

    def test_crlf_files_are_ascii_with_crlf_only(self):
        for relative in self.CRLF_FILES:
            with self.subTest(relative):
                data = read(relative)
                data.decode("ascii")
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "bare LF")
                self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), "bare CR")

    def test_licence_copies_and_form(self):
        licence = read("LicencePanel.licence")
        self.assertEqual(licence, read(MAKER + "Licence_agr0517.txt"))
        lines = licence.decode("ascii").split("\r\n")[:-1]
        self.assertEqual(len(lines), 35)
        months = "January|February|March|April|May|June|July|August|September|October|" \
                 "November|December"
        self.assertRegex(lines[0], r"^AGR\d{4} Revision \d+ - (%s) \d{4}$" % months)
        self.assertEqual(lines[1], "")
        self.assertTrue(all(lines[2:]), "empty line inside the agreement")

    def test_licence_version_has_no_line_end(self):
        self.assertEqual(read("licenceVersion.txt"), b"Tarvenix.6.18.1")

    def test_welcome_texts(self):
        info = read("InfoPanel.info")
        self.assertEqual(read("QXHTMLHelloConsolePanel.readme"), info)
        self.assertEqual(info.decode("ascii").splitlines(),
                         ["Starting Tarvenix 6.18.1 installation", "",
                          "The homepage is at: " + HOME_PAGE])
        self.assertNotIn(b"${APP_VER}", info)

        page = read("QXHTMLHelloPanel.readme")
        self.assertTrue(page.startswith(b'<?xml version="1.0" encoding="ISO-8859-1"?>'))
        self.assertIn(b"-//W3C//DTD XHTML 1.0 Transitional//EN", page)
        x = "{http://www.w3.org/1999/xhtml}"
        root = ET.fromstring(page)
        meta = root.find("%shead/%smeta" % (x, x))
        self.assertIn("charset=ISO-8859-1", meta.get("content"))
        self.assertEqual(root.find("%shead/%stitle" % (x, x)).text, "Tarvenix Installation")
        body = root.find(x + "body")
        self.assertEqual(body.get("bgcolor").upper(), "#FFFFFF")
        self.assertEqual(" ".join("".join(body.itertext()).split()),
                         "Starting Tarvenix 6.18.1 installation The homepage is at: " +
                         HOME_PAGE)
        self.assertEqual(len(body.findall(".//%sbr" % x)), 2, "sentence, empty line, address")
        link = body.find(".//%sa" % x)
        self.assertEqual((link.get("href"), link.text), (HOME_PAGE, HOME_PAGE))


class SpecificationsTest(unittest.TestCase):
    SHORTCUT = {
        "name": "Tarvenix", "description": "Tarvenix $APP_VER", "type": "Application",
        "target": "$INSTALL_PATH/Tarvenix.exe", "workingDirectory": "$INSTALL_PATH",
        "iconFile": "$INSTALL_PATH/help/Tarvenix.ico", "iconIndex": "0", "programGroup": "yes",
        "desktop": "yes", "applications": "no", "startMenu": "yes", "startup": "no",
        "encoding": "UTF-8",
    }
    GROUPS = [
        ("Core_LM", "!installForCurrentUser"), ("win10support_LM", "!installForCurrentUser"),
        ("LM_Uninstall", "!installForCurrentUser"), ("Core_CU", "installForCurrentUser"),
        ("win10support_CU", "installForCurrentUser"), ("UninstallStuff", "installForCurrentUser"),
    ]
    # Keys that the uninstaller deletes; the installation must be what creates them.
    REMOVED_BY_UNINSTALLER = [
        r"SOFTWARE\Classes\.ioc", r"SOFTWARE\Classes\iocFile\DefaultIcon",
        r"SOFTWARE\Classes\iocFile\shell\open\command", r"SOFTWARE\Classes\iocFile",
        r"SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Tarvenix.exe",
        r"SOFTWARE\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Layers",
        r"SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\$UNINSTALL_NAME",
    ]

    def test_shortcut_specification_in_effect(self):
        root = ET.parse(os.path.join(RESOURCES, "shortcutSpec.xml")).getroot()
        self.assertEqual(root.tag, "shortcuts")
        self.assertEqual([e.tag for e in root], ["skipIfNotSupported", "programGroup", "shortcut"])
        self.assertEqual(root[1].attrib, {"defaultName": "Brevalon\\Halvoria\\Tarvenix",
                                          "location": "startMenu"})
        self.assertEqual(root[2].attrib, self.SHORTCUT)
        hidden = [ET.fromstring("<c>%s</c>" % body.replace("&quot;", "'"))
                  for body in comments(read("shortcutSpec.xml").decode("utf-8"))]
        hidden_tags = sorted(e.tag for c in hidden for e in c)
        self.assertEqual(hidden_tags, ["programGroup", "shortcut"])

    def test_registry_groups(self):
        root = ET.parse(os.path.join(RESOURCES, "RegistrySpec.xml")).getroot()
        self.assertEqual(root.tag, "registry")
        self.assertEqual([(p.get("name"), p.get("condition")) for p in root], self.GROUPS)

        def content(pack):
            rows = []
            for value in pack:
                self.assertEqual(value.tag, "value")
                self.assertEqual(value.get("saveprevious"), "false")
                kinds = [k for k in ("string", "dword") if k in value.attrib]
                self.assertEqual(len(kinds), 1, value.attrib)
                root_key = "HKCU" if pack.get("condition") == "installForCurrentUser" else "HKLM"
                self.assertEqual(value.get("root"), root_key)
                rows.append((value.get("name"), value.get("keypath"), kinds[0],
                             value.get(kinds[0])))
            return rows

        machine = [content(p) for p in root[:3]]
        user = [content(p) for p in root[3:]]
        self.assertEqual(machine, user)
        values = {(name, key): (kind, text) for group in machine for name, key, kind, text in group}
        uninstall = r"SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\$UNINSTALL_NAME"
        self.assertEqual(values[("EstimatedSize", uninstall)], ("dword", "730281"))
        self.assertEqual(values[("DisplayVersion", uninstall)], ("string", "$APP_VER"))
        # The path page rewrites the command from the part after " -jar ".
        command = values[("UninstallString", uninstall)][1]
        self.assertIn(" -jar ", command)
        self.assertIn("uninstaller.jar", command.split(" -jar ", 1)[1])
        keys = {key for group in machine for _, key, _, _ in group}
        self.assertEqual(sorted(set(self.REMOVED_BY_UNINSTALLER) - keys), [])


class PdfTest(unittest.TestCase):
    def test_privacy_document_structure(self):
        data = read("privacy_license.pdf")
        self.assertTrue(data.startswith(b"%PDF-1.4\n"))
        self.assertTrue(data.endswith(b"%%EOF\n"))
        start = int(re.search(rb"startxref\n(\d+)\n%%EOF\n$", data).group(1))
        self.assertEqual(data[start:start + 5], b"xref\n")
        first, count = map(int, re.match(rb"xref\n(\d+) (\d+)\n", data[start:]).groups())
        self.assertEqual(first, 0)
        table = data[start:].split(b"\n", 2)[2]
        objects = {}
        for number in range(1, count):
            entry = table[number * 20:number * 20 + 20]
            self.assertRegex(entry, rb"^\d{10} 00000 n \n$")
            offset = int(entry[:10])
            header = b"%d 0 obj\n" % number
            self.assertEqual(data[offset:offset + len(header)], header, "object %d" % number)
            objects[number] = data[offset + len(header):data.index(b"\nendobj", offset)]
        trailer = data[data.index(b"trailer", start):]
        self.assertIn(b"/Size %d " % count, trailer)
        root = int(re.search(rb"/Root (\d+) 0 R", trailer).group(1))
        self.assertIn(b"/Type /Catalog", objects[root])
        pages = [body for body in objects.values() if b"/Type /Page " in body]
        self.assertEqual(len(pages), 3)
        self.assertEqual(sum(b"/Type /Pages" in body for body in objects.values()), 1)
        for number, body in objects.items():
            if b"stream\n" in body:
                length = int(re.search(rb"/Length (\d+)", body).group(1))
                stream = body[body.index(b"stream\n") + 7:body.rindex(b"\nendstream")]
                self.assertEqual(len(stream), length, "object %d" % number)


class GeneratorTest(unittest.TestCase):
    def generate(self, folder):
        subprocess.run([sys.executable, "-B", os.path.join(TOOLS, "make_images.py"), folder],
                       check=True, timeout=300)
        files = {}
        for base, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(base, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, folder)] = f.read()
        return files

    def test_two_runs_write_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as one, tempfile.TemporaryDirectory() as two:
            first = self.generate(one)
            second = self.generate(two)
        self.assertEqual(sorted(first), sorted(second))
        for relative in first:
            self.assertEqual(first[relative], second[relative], relative)

    def test_committed_files_are_the_generator_output(self):
        with tempfile.TemporaryDirectory() as folder:
            generated = self.generate(folder)
        for relative, data in generated.items():
            with self.subTest(relative):
                committed = read(relative)
                if data.startswith(b"\x89PNG"):
                    # Another zlib may deflate differently; the pixels must not differ.
                    mine, theirs = png_parts(data), png_parts(committed)
                    for part in ("header", "palette", "alpha", "pixels"):
                        self.assertEqual(mine[part], theirs[part], part)
                else:
                    self.assertEqual(data, committed)


if __name__ == "__main__":
    unittest.main()
