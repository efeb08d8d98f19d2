package harness;

import com.izforge.izpack.api.data.Blockable;
import com.izforge.izpack.api.data.ConsolePrefs;
import com.izforge.izpack.api.data.ExecutableFile;
import com.izforge.izpack.api.data.GUIPrefs;
import com.izforge.izpack.api.data.Info;
import com.izforge.izpack.api.data.OverrideType;
import com.izforge.izpack.api.data.Pack;
import com.izforge.izpack.api.data.PackFile;
import com.izforge.izpack.api.data.PackInfo;
import com.izforge.izpack.api.data.Panel;
import com.izforge.izpack.api.data.binding.OsModel;
import com.izforge.izpack.core.data.DynamicVariableImpl;
import com.izforge.izpack.core.variable.PlainValue;
import com.izforge.izpack.data.CustomData;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.ObjectOutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Hashtable;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Properties;
import java.util.TreeMap;

/**
 * The same records as the C++ fixtures in archive/java_harness_fixtures.h, built from the
 * stand-in classes and written with ObjectOutputStream. Every text is a new String, so that the
 * JDK shares no string by handle (the C++ writer shares only identical nodes).
 */
final class Fixtures {
  private Fixtures() {}

  private static String s(String text) {
    return text == null ? null : new String(text);
  }

  private static byte[] serialize(Object... contents) throws Exception {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    try (ObjectOutputStream out = new ObjectOutputStream(bytes)) {
      for (Object content : contents) out.writeObject(content);
    }
    return bytes.toByteArray();
  }

  static void writeAll(Path dir) throws Exception {
    Files.createDirectories(dir);
    Files.write(dir.resolve("info"), serialize(info()));
    Files.write(dir.resolve("vars"), serialize(vars()));
    Files.write(dir.resolve("panelsOrder"), serialize(panels()));
    Files.write(dir.resolve("GUIPrefs"), serialize(guiPrefs()));
    ConsolePrefs console = new ConsolePrefs();
    console.enableConsoleReader = true;
    Files.write(dir.resolve("ConsolePrefs"), serialize(console));
    Files.write(dir.resolve("dynvariables"), serialize(dynamicVariables()));
    Files.write(dir.resolve("customData"), serialize(customData()));
    ArrayList<String> languages = new ArrayList<>();
    languages.add(s("eng"));
    Files.write(dir.resolve("langpacks.info"), serialize(languages));
    Files.write(dir.resolve("rules"), serialize(new HashMap<String, Object>()));
    Files.write(dir.resolve("dynconditions"), serialize(new ArrayList<Object>()));
    Files.write(dir.resolve("installerrequirements"), serialize(new ArrayList<Object>()));
    List<PackInfo> catalogue = catalogue();
    Files.write(dir.resolve("packs.info"), serialize(catalogue));
    ArrayList<Pack> installed = new ArrayList<>();
    for (PackInfo info : catalogue) installed.add(info.pack);
    installed.add(catalogue().get(0).pack);  // read back from an earlier installation
    Properties variables = vars();
    variables.setProperty(s("INSTALL_PATH"), s("/home/user/Brevalon/Halvoria/Tarvenix"));
    variables.setProperty(s("APP_NAME"), s("Tarvenix"));
    variables.setProperty(s("APP_VER"), s("6.18.1"));
    Files.write(dir.resolve("installationinformation"), serialize(installed, variables));

    writeCollections(dir);
  }

  static Info info() {
    Info info = new Info();
    info.isSingleInstance = true;
    info.readInstallationInformation = true;
    info.writeInstallationInformation = true;
    info.appName = s("Tarvenix");
    info.appURL = s("https://www.example.com/tarvenix");
    info.appVersion = s("6.18.1");
    info.authors = new ArrayList<>();
    info.compressionFormat = s("default");
    info.installationSubPath = s("Brevalon/Halvoria/Tarvenix");
    info.installerBase = s("/build/target/Tarvenix-installer");
    info.javaVersion = s("1.4");
    info.summaryLogFilePath = s("$INSTALL_PATH/Uninstaller/InstallSummary.htm");
    info.uninstallerName = s("uninstaller.jar");
    info.uninstallerPath = s("$INSTALL_PATH/Uninstaller");
    info.unpackerClassName = s("com.izforge.izpack.installer.unpacker.Unpacker");
    return info;
  }

  static final String[][] NAMED_VARS = {
    {"AnalyticsCheckboxEnabled", "true"},
    {"DesktopShortcutCheckboxEnabled", "true"},
    {"revision", "6.18.1-RC2"},
    {"parsedVersion.majorVersion", "6"},
    {"parsedVersion.minorVersion", "18"},
    {"parsedVersion.incrementalVersion", "1"},
    {"parsedVersion.qualifier", "RC2"},
    {"parsedVersion.buildNumber", "0"},
    {"parsedVersion.osgiVersion", "6.18.1.RC2"},
    {"parsedVersion.nextMajorVersion", "7"},
    {"parsedVersion.nextMinorVersion", "19"},
    {"parsedVersion.nextIncrementalVersion", "2"},
    {"versionWithUnderscorePatch", "6.18_1"},
    {"installer.filename", "Tarvenix"},
    {"installer.root.dirname", "QX"},
    {"installer.name", "standard"},
    {"linux.package.suffix", "Lin-x86_64"},
    {"windows.package.suffix", "Win-x86_64"},
    {"mac.package.suffix", "Mac-x86_64"},
    {"mac.arm.package.suffix", "Mac-aarch64"},
    {"licence.prefixe", "QX_"},
    {"license.final.version", "agr0517"},
    {"license.dev.version", "agr0517-dev"},
    {"additional.utilities.dir", "utilities"},
    {"thirdparties.plugin", "third_parties_plugins"},
    {"install.jre.zipfilename", "JavaJre.zip"},
    {"open-jdk-version", "21.0.10_7"},
    {"izpack.version", "5.2.0.M2"},
    {"install.desc.src.lin", "install-linux.xml"},
    {"install.desc.src.win", "install-windows.xml"},
    {"install.desc.src.mac", "install-macos.xml"},
    {"install.desc.src.mac.arm", "install-macos-arm.xml"},
    {"UNPACKER_CLASS", "com.izforge.izpack.installer.unpacker.Unpacker"},
    {"modulepath", "/"},
    {"projectpath", "./"},
    {"build.text.unicode", "Br\u00e9valon \u2603 \ud834\udd1e"},
    {"build.text.nul", "a\u0000b"},
  };

  static Properties vars() {
    Properties vars = new Properties();
    for (String[] pair : NAMED_VARS) vars.setProperty(s(pair[0]), s(pair[1]));
    for (int i = NAMED_VARS.length + 1; i <= 70; i++) {
      vars.setProperty(s(String.format("build.setting.%02d", i)), s("value " + i));
    }
    return vars;
  }

  static final String[][] PANELS = {
    {"readme", "QXHTMLHelloPanel"},
    {"licence.panel", "QXLicensePanel"},
    {"analytics.panel", "QXAnalyticsPanel"},
    {"target.panel", "QXTargetPanel"},
    {"shortcut.panel", "QXShortcutPanel"},
    {"install.panel", "QXInstallPanel"},
    {"finish.panel", "QXFinishPanel"},
  };

  static ArrayList<Panel> panels() {
    ArrayList<Panel> panels = new ArrayList<>();
    for (String[] row : PANELS) {
      Panel panel = new Panel();
      panel.affectedVariableNames = new HashSet<>();
      panel.className = s("com.bv.lumivane.install." + row[1]);
      panel.confirmQuitType = Panel.ConfirmQuitType.DYNAMIC;
      panel.helps = new ArrayList<>();
      panel.osConstraints = new ArrayList<>();
      panel.panelId = s(row[0]);
      panel.validatorConditionIds = new HashMap<>();
      panel.validatorConfiguration = new HashMap<>();
      panel.validators = new ArrayList<>();
      panels.add(panel);
    }
    return panels;
  }

  static GUIPrefs guiPrefs() {
    GUIPrefs prefs = new GUIPrefs();
    prefs.height = 480;
    prefs.width = 640;
    prefs.lookAndFeelMapping = new TreeMap<>();
    prefs.modifier = new TreeMap<>();
    prefs.modifier.put(s("useHeadingPanel"), s("yes"));
    prefs.modifier.put(s("headingBackgroundColor"), s("0x00ffffff"));
    prefs.modifier.put(s("headingFontSize"), s("1.0"));
    prefs.modifier.put(s("headingImageOnLeft"), s("no"));
    prefs.modifier.put(s("headingLineCount"), s("1"));
    prefs.modifier.put(s("labelGap"), s("2"));
    prefs.modifier.put(s("layoutAnchor"), s("NORTHWEST"));
    prefs.modifier.put(s("useButtonIcons"), s("yes"));
    prefs.modifier.put(s("useLabelIcons"), s("no"));
    return prefs;
  }

  static ArrayList<DynamicVariableImpl> dynamicVariables() {
    ArrayList<DynamicVariableImpl> list = new ArrayList<>();
    for (String name : new String[] {"AnalyticsCheckboxEnabled", "DesktopShortcutCheckboxEnabled"}) {
      DynamicVariableImpl v = new DynamicVariableImpl();
      v.autounset = true;
      v.checkonce = true;
      v.ignorefailure = true;
      v.name = s(name);
      v.value = new PlainValue(s("true"));
      list.add(v);
    }
    return list;
  }

  static OsModel windows() {
    OsModel os = new OsModel();
    os.family = s("windows");
    return os;
  }

  static ArrayList<CustomData> customData() {
    ArrayList<CustomData> list = new ArrayList<>();
    CustomData jar = new CustomData();
    jar.type = 3;
    jar.contents = new ArrayList<>();
    for (int i = 1; i <= 10; i++) jar.contents.add(s("com/coi/tools/os/win/RegistryPart" + i + ".class"));
    for (int i = 1; i <= 64; i++) {
      jar.contents.add(s(String.format("com/bv/lumivane/install/Unit%02d.class", i)));
    }
    list.add(jar);
    String[][] listeners = {
      {"0", "com.izforge.izpack.event.RegistryInstallerListener", "windows"},
      {"0", "com.bv.lumivane.install.InstallChecker", ""},
      {"1", "com.bv.lumivane.install.UninstallChecker", ""},
      {"1", "com.izforge.izpack.event.RegistryUninstallerListener", "windows"},
    };
    for (String[] row : listeners) {
      CustomData d = new CustomData();
      d.type = Integer.parseInt(row[0]);
      d.listenerName = s(row[1]);
      d.osConstraints = new ArrayList<>();
      if (!row[2].isEmpty()) d.osConstraints.add(windows());
      list.add(d);
    }
    return list;
  }

  // Packs: name, description, size, hidden; then their files as
  // {relative path, "d" for a directory or the length, override}.
  static final Object[][] PACKS = {
    {"Core", "The Core files", 801107997L, false, new String[][] {
      {"Uninstaller", "d", "true"},
      {"Uninstaller/uninstall.ico", "15086", "true"},
      {"setup_desktop_entry.sh", "1371", "update"},
      {"Tarvenix", "113078149", "true"},
      {"Uninstaller/uninstall.sh", "414", "true"},
      {"plugins", "d", "true"},
      {"plugins/core.jar", "1000", "true"},
      {"db", "d", "true"},
      {"db/package.xml", "2000", "true"}}},
    {"Old DataBases", "The Old DataBases files", 61139730L, false, new String[][] {
      {"olddb", "d", "true"},
      {"olddb/DB.6.0.18.tar.bz2", "61139730", "true"}}},
    {"Help", "The Documentation files", 82086165L, false, new String[][] {
      {"help/software_license_agreement.pdf", "100", "true"},
      {"help/Tarvenix.png", "200", "true"},
      {"help/IOConfig.htm", "300", "true"},
      {"help/UserManual.pdf", "81030421", "true"}}},
    {"Third Parties plugins", "Third parties plugins", 67024030L, false, new String[][] {
      {"third_parties_plugins/bridge-plugin.jar", "67024030", "true"}}},
    {"Additional utilities", "Additional utilities", 18016003L, false, new String[][] {
      {"utilities/PackCreator", "d", "true"},
      {"utilities/PackCreator/PackCreator.jar", "18016003", "true"}}},
    {"Additional specific utilities", "Additional utilities", 181816449L, false, new String[][] {
      {"utilities/TrustTool/bin", "d", "true"},
      {"utilities/TrustTool/bin/TrustToolGui", "100", "true"},
      {"utilities/TrustTool/bin/TrustToolCli", "200", "true"},
      {"utilities/TrustTool/bin/Utilities/Linux", "d", "true"},
      {"utilities/TrustTool/bin/Utilities/Linux/imgtool", "300", "true"}}},
    {"jreBundle", "Bundled JRE", 199L, true, new String[][] {
      {"Uninstaller/copy_jre.sh", "199", "true"}}},
    {"desktopfile", "desktop file", 1371L, true, new String[][] {
      {"setup_desktop_entry.sh", "linked", "true"}}},
  };

  // Executables: pack, path, type, stage, on failure, keep, main class.
  static final String[][] EXECUTABLES = {
    {"Core", "Tarvenix", "0", "1", "2", "false", null},
    {"Core", "Uninstaller/uninstall.sh", "0", "1", "2", "false", null},
    {"Third Parties plugins", "third_parties_plugins/bridge-plugin.jar", "1", "0", "1", "true",
     "com.bv.lumivane.plugin.SelfInstall"},
    {"Additional specific utilities", "utilities/TrustTool/bin/TrustToolGui", "0", "1", "2",
     "false", null},
    {"Additional specific utilities", "utilities/TrustTool/bin/TrustToolCli", "0", "1", "2",
     "false", null},
    {"Additional specific utilities", "utilities/TrustTool/bin/Utilities/Linux/imgtool", "0", "1",
     "2", "false", null},
    {"jreBundle", "Uninstaller/copy_jre.sh", "0", "0", "2", "false", null},
    {"desktopfile", "setup_desktop_entry.sh", "0", "0", "2", "false", null},
  };

  static Pack pack(Object[] row) {
    Pack pack = new Pack();
    pack.name = s((String) row[0]);
    pack.description = s((String) row[1]);
    pack.size = (Long) row[2];
    pack.fileSize = (Long) row[2];
    pack.hidden = (Boolean) row[3];
    pack.preselected = true;
    pack.required = true;
    pack.uninstall = true;
    pack.children = new ArrayList<>();
    pack.installGroups = new HashSet<>();
    pack.onDeselectPacks = new HashMap<>();
    pack.onSelectPacks = new HashMap<>();
    pack.osConstraints = new ArrayList<>();
    pack.validators = new ArrayList<>();
    return pack;
  }

  static PackFile packFile(int id, String pack, String rel, boolean dir, long length,
                           long offset, String override, boolean inCore) {
    PackFile f = new PackFile();
    f.instanceId = id;
    f.isDirectory = dir;
    f.length = length;
    f.size = length;
    f.mtime = 1700000000000L + id * 1000L;
    f.streamOffset = offset;
    f.blockable = Blockable.BLOCKABLE_NONE;
    f.osConstraints = new ArrayList<>();
    f.override = override.equals("update") ? OverrideType.OVERRIDE_UPDATE : OverrideType.OVERRIDE_TRUE;
    f.packedFile = new File(s("/build/payload/" + rel));
    f.relativePath = inCore && !dir ? s(rel) : null;
    f.streamResourceName = dir || offset < 0 ? null : s("packs/pack-" + pack);
    f.targetPath = s("$INSTALL_PATH/" + rel);
    return f;
  }

  static List<PackInfo> catalogue() {
    List<PackInfo> packs = new ArrayList<>();
    int id = 0;
    PackFile desktopEntry = null;
    for (Object[] row : PACKS) {
      String name = (String) row[0];
      PackInfo info = new PackInfo();
      info.pack = pack(row);
      info.files = new LinkedHashMap<>();
      info.parsables = new ArrayList<>();
      info.updateChecks = new ArrayList<>();
      info.executables = new ArrayList<>();
      long offset = 0;
      for (String[] file : (String[][]) row[4]) {
        PackFile f;
        if (file[1].equals("d")) {
          f = packFile(++id, name, file[0], true, 0, -1, file[2], name.equals("Core"));
        } else if (file[1].equals("linked")) {
          f = packFile(++id, name, file[0], false, desktopEntry.length, -1, file[2], false);
          // A record of its own with the stored copy's values, not the same object.
          PackFile copy = packFile(desktopEntry.instanceId, "Core", file[0], false,
                                   desktopEntry.length, desktopEntry.streamOffset, "update", true);
          f.linkedPackFile = copy;
        } else {
          long length = Long.parseLong(file[1]);
          f = packFile(++id, name, file[0], false, length, offset, file[2], name.equals("Core"));
          offset += length;
          if (file[0].equals("setup_desktop_entry.sh")) desktopEntry = f;
        }
        info.files.put(f, f.packedFile);
      }
      for (String[] e : EXECUTABLES) {
        if (!e[0].equals(name)) continue;
        ExecutableFile x = new ExecutableFile();
        x.path = s("$INSTALL_PATH/" + e[1]);
        x.type = Integer.parseInt(e[2]);
        x.executionStage = Integer.parseInt(e[3]);
        x.onFailure = Integer.parseInt(e[4]);
        x.keepFile = Boolean.parseBoolean(e[5]);
        x.mainClass = s(e[6]);
        x.argList = new ArrayList<>();
        x.osList = new ArrayList<>();
        info.executables.add(x);
      }
      packs.add(info);
    }
    return new ArrayList<>(packs);
  }

  private static void writeCollections(Path dir) throws Exception {
    ArrayList<Object> list = new ArrayList<>();
    list.add(s("a"));
    list.add(null);
    list.add(OverrideType.OVERRIDE_TRUE);
    list.add(OverrideType.OVERRIDE_TRUE);
    String shared = s("shared");
    list.add(shared);
    list.add(shared);
    Files.write(dir.resolve("coll-arraylist"), serialize(list));

    HashSet<String> set = new HashSet<>();
    for (int i = 0; i < 20; i++) set.add(s("element" + i));
    Files.write(dir.resolve("coll-hashset"), serialize(set));

    for (int n : new int[] {0, 12, 13, 100}) {
      HashMap<String, String> map = new HashMap<>();
      for (int i = 0; i < n; i++) map.put(s("key" + i), s("value" + i));
      Files.write(dir.resolve("coll-hashmap-" + n), serialize(map));
    }

    LinkedHashMap<String, String> big = new LinkedHashMap<>();
    for (int i = 0; i < 10649; i++) big.put(s(String.format("k%05d", i)), s(String.format("v%05d", i)));
    Files.write(dir.resolve("coll-linkedhashmap-10649"), serialize(big));

    TreeMap<String, String> tree = new TreeMap<>();
    for (String k : new String[] {"zeta", "alpha", "Mu", "beta", "\u00e9t\u00e9"}) tree.put(s(k), s(k + "!"));
    Files.write(dir.resolve("coll-treemap"), serialize(tree));

    for (int n : new int[] {8, 9, 40}) {
      Hashtable<String, String> table = new Hashtable<>();
      for (int i = 0; i < n; i++) table.put(s("key" + i), s("value" + i));
      Files.write(dir.resolve("coll-hashtable-" + n), serialize(table));
    }

    for (int n : new int[] {0, 3, 70}) {
      Properties props = new Properties();
      for (int i = 0; i < n; i++) props.setProperty(s("key" + i), s("value" + i));
      Files.write(dir.resolve("coll-properties-" + n), serialize(props));
    }

    Files.write(dir.resolve("coll-file"), serialize(new File(s("/opt/some dir/file.txt"))));
    Files.write(dir.resolve("coll-enum"), serialize(Blockable.BLOCKABLE_AUTO));
  }
}
