package com.izforge.izpack.uninstaller;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.ThreadLocalRandom;
import java.util.zip.CRC32;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * Bridges the runtime's "-jar" start to the native engine: extracts the engine from the running
 * archive into a private temporary directory, checks it against the archive's CRC-32 and size,
 * runs it with the archive's path, the runtime's properties and the user's arguments, and exits
 * with its status. Standard input, output and error are the engine's own. The command line is the
 * engine's hand-over contract (framework/base/hand_over.h).
 *
 * <p>It lives under the uninstaller's package because the uninstaller archive is assembled from the
 * installer archive's entries by prefix, and that prefix is copied while the installer's is not.
 */
public final class EngineHandOver {
  /** The engine's entry name in every installer and uninstaller archive. */
  public static final String ENGINE_ENTRY = "com/izforge/izpack/core/native/tarvenix-engine";

  private static final String[] PROPERTIES = {
    "java.version", "sun.arch.data.model", "os.name", "os.arch",
    "user.home", "user.name", "file.separator"
  };
  private static final String[] PROPERTIES_WHEN_SET = {"INSTALL_PATH", "MULTIINSTANCE"};

  private static final Set<PosixFilePermission> OWNER_ONLY_MODE =
      PosixFilePermissions.fromString("rwx------");
  private static final FileAttribute<Set<PosixFilePermission>> OWNER_ONLY =
      PosixFilePermissions.asFileAttribute(OWNER_ONLY_MODE);

  /** Ends the hand-over with one line on standard error and status 1. */
  private static final class Failure extends Exception {
    private static final long serialVersionUID = 1L;

    Failure(String line) {
      super(line);
    }
  }

  /**
   * A place to extract the engine to, and what it is called where the user sets it. (Not a
   * record: a record's generated methods link through invokedynamic.)
   */
  private static final class Place {
    private final String origin;
    private final String directory;
    private final boolean createParent;

    Place(String origin, String directory, boolean createParent) {
      this.origin = origin;
      this.directory = directory;
      this.createParent = createParent;
    }

    String origin() {
      return origin;
    }

    String directory() {
      return directory;
    }

    boolean createParent() {
      return createParent;
    }
  }

  // A class of its own rather than a method reference, for which the runtime would generate a
  // class at every start.
  private static final class StopHook extends Thread {
    private final EngineHandOver handOver;

    StopHook(EngineHandOver handOver) {
      super("tarvenix-stop");
      this.handOver = handOver;
    }

    @Override
    public void run() {
      handOver.onShutdown();
    }
  }

  private final String mode;
  private final Object lock = new Object();
  private Path directory; // guarded by lock; null once removed
  private Process engine; // guarded by lock
  private boolean shuttingDown; // guarded by lock
  private boolean finished; // guarded by lock

  private EngineHandOver(String mode) {
    this.mode = mode;
  }

  /** Runs the engine in `mode` ("install" or "uninstall") and exits with its status. */
  public static void run(String mode, Class<?> mainClass, String[] args) {
    EngineHandOver handOver = new EngineHandOver(mode);
    int status = handOver.handOver(mainClass, args);
    synchronized (handOver.lock) {
      handOver.finished = true;
    }
    System.exit(status);
  }

  private int handOver(Class<?> mainClass, String[] args) {
    Path archive;
    try {
      archive = Paths.get(mainClass.getProtectionDomain().getCodeSource().getLocation().toURI());
    } catch (Exception e) {
      // No code source, or one that is not a local file: nothing to extract from.
      return fail("Cannot run the engine: the running archive cannot be located (" + e + ")");
    }
    // SIGINT, SIGTERM and SIGHUP end the runtime through its shutdown hooks; the hook passes
    // the request on to the engine, which may need time to undo what it did.
    Runtime.getRuntime().addShutdownHook(new StopHook(this));
    try {
      Path executable;
      try (ZipFile zip = new ZipFile(archive.toFile())) {
        // getEntry also answers with a directory entry of that name plus "/".
        ZipEntry entry = zip.getEntry(ENGINE_ENTRY);
        if (entry == null || entry.isDirectory()) {
          return fail("Cannot run the engine: " + archive + " holds no entry " + ENGINE_ENTRY);
        }
        executable = extractWhereExecutable(zip, entry, archive);
        if (executable == null) {
          return 1; // stopped by a signal before the engine started
        }
      } catch (IOException | RuntimeException e) {
        return fail("Cannot extract the engine from " + archive + ": " + reason(e));
      }
      ProcessBuilder builder = new ProcessBuilder(command(executable, archive, args));
      builder.inheritIO();
      Process process;
      synchronized (lock) {
        if (shuttingDown) {
          return 1;
        }
        try {
          process = builder.start();
        } catch (IOException | RuntimeException e) {
          return fail("Cannot start the engine of " + archive + ": " + reason(e));
        }
        engine = process;
      }
      return waitFor(process);
    } catch (Failure e) {
      return fail(e.getMessage());
    } finally {
      removeDirectory();
    }
  }

  // A hardened machine mounts /tmp noexec, so the runtime's temporary directory is not enough:
  // the first place in which the extracted engine can be executed is the one used.
  private Path extractWhereExecutable(ZipFile zip, ZipEntry entry, Path archive)
      throws Failure {
    String home = System.getProperty("user.home", "");
    List<Place> places = List.of(
        new Place("TMPDIR", System.getenv("TMPDIR"), false),
        new Place("java.io.tmpdir", System.getProperty("java.io.tmpdir"), false),
        new Place("XDG_RUNTIME_DIR", System.getenv("XDG_RUNTIME_DIR"), false),
        new Place("~/.cache", home.isEmpty() ? null : home + "/.cache", true));
    List<String> tried = new ArrayList<>();
    Set<Path> seen = new HashSet<>();
    for (Place place : places) {
      if (place.directory() == null || place.directory().isEmpty()) {
        tried.add(place.origin() + " is not set");
        continue;
      }
      Path base = Paths.get(place.directory()).toAbsolutePath().normalize();
      if (!seen.add(base)) {
        continue;
      }
      String where = base + " (" + place.origin() + ")";
      Path dir;
      try {
        if (place.createParent()) {
          Files.createDirectories(base, OWNER_ONLY);
        }
        dir = createPrivateDirectory(base);
      } catch (IOException | RuntimeException e) {
        tried.add(where + ": " + reason(e));
        continue;
      }
      synchronized (lock) {
        directory = dir;
        if (shuttingDown) {
          return null;
        }
      }
      Path executable = dir.resolve("tarvenix-engine");
      String problem = extract(zip, entry, archive, executable);
      if (problem == null && !executable.toFile().canExecute()) {
        problem = "files there cannot be executed (mounted noexec?)";
      }
      if (problem == null) {
        return executable;
      }
      tried.add(where + ": " + problem);
      removeDirectory();
    }
    throw new Failure("Cannot run the engine of " + archive
        + ": no directory in which it can be executed; tried " + String.join("; ", tried));
  }

  // Files.createTempDirectory would name the directory from a SecureRandom, whose set-up (the
  // security providers, a digest, the system's entropy source) adds tens of milliseconds to every
  // start. The name needs no secrecy: mkdir makes the directory with mode 0700 or fails on a
  // name that exists (a symbolic link included), and a taken name is skipped.
  private static Path createPrivateDirectory(Path base) throws IOException {
    for (int attempt = 0; ; attempt++) {
      Path dir =
          base.resolve("tarvenix-" + Long.toUnsignedString(ThreadLocalRandom.current().nextLong()));
      try {
        return Files.createDirectory(dir, OWNER_ONLY);
      } catch (FileAlreadyExistsException e) {
        if (attempt == 99) {
          throw e;
        }
      }
    }
  }

  /**
   * Writes the engine entry to `executable`, checking what was read against the size and CRC-32
   * that the archive records. Answers why the file could not be written there, or null when it
   * was; a damaged archive ends the hand-over.
   */
  private String extract(ZipFile zip, ZipEntry entry, Path archive, Path executable)
      throws Failure {
    CRC32 crc = new CRC32();
    long size = 0;
    // The file must be closed before the engine starts, or the start fails with "Text file busy".
    // java.io rather than a Files stream, which would load the runtime's whole channel layer; the
    // directory is private, so the mode is set once the file is there.
    try (OutputStream out = new FileOutputStream(executable.toFile())) {
      Files.setPosixFilePermissions(executable, OWNER_ONLY_MODE);
      try (InputStream in = zip.getInputStream(entry)) {
        byte[] buffer = new byte[1 << 16];
        for (;;) {
          int n;
          try {
            n = in.read(buffer);
          } catch (IOException e) {
            throw damaged(archive, "its engine cannot be read (" + reason(e) + ")");
          }
          if (n < 0) {
            break;
          }
          crc.update(buffer, 0, n);
          size += n;
          out.write(buffer, 0, n);
        }
      }
    } catch (IOException | RuntimeException e) {
      return "cannot write the engine there (" + reason(e) + ")";
    }
    if (size != entry.getSize() || crc.getValue() != entry.getCrc()) {
      throw damaged(archive, String.format(
          "its engine (%s) reads as %d bytes with CRC-32 %08x where the archive records"
              + " %d bytes with CRC-32 %08x",
          ENGINE_ENTRY, size, crc.getValue(), entry.getSize(), entry.getCrc()));
    }
    // The runtime hands a file that the system cannot execute to /bin/sh, which would run an
    // empty one as an empty script and report success.
    if (size == 0) {
      throw new Failure("Cannot run the engine: the entry " + ENGINE_ENTRY + " in " + archive
          + " is empty");
    }
    return null;
  }

  private Failure damaged(Path archive, String what) {
    String file = mode.equals("uninstall") ? "uninstaller" : "installer";
    return new Failure("The " + file + " file is damaged: " + archive + ": " + what
        + "; get a new copy of it");
  }

  private List<String> command(Path executable, Path archive, String[] args) {
    List<String> command = new ArrayList<>();
    command.add(executable.toString());
    command.addAll(Arrays.asList("--mode", mode, "--archive", archive.toString()));
    command.addAll(Arrays.asList("--java-home", System.getProperty("java.home")));
    for (String name : PROPERTIES) {
      command.addAll(Arrays.asList("--property", name + "=" + System.getProperty(name, "")));
    }
    for (String name : PROPERTIES_WHEN_SET) {
      String value = System.getProperty(name);
      if (value != null) {
        command.addAll(Arrays.asList("--property", name + "=" + value));
      }
    }
    command.add("--");
    command.addAll(Arrays.asList(args));
    return command;
  }

  // Runs when a signal (or anything but the hand-over's own exit) ends the runtime. The engine
  // gets SIGTERM and is waited for; its status is the runtime's, and its directory goes once it
  // has ended, since it runs from there.
  private void onShutdown() {
    Process process;
    synchronized (lock) {
      if (finished) {
        return;
      }
      shuttingDown = true;
      process = engine;
    }
    if (process == null) {
      removeDirectory();
      return;
    }
    process.destroy();
    int status = waitFor(process);
    removeDirectory();
    Runtime.getRuntime().halt(status);
  }

  private static int waitFor(Process process) {
    for (;;) {
      try {
        return process.waitFor();
      } catch (InterruptedException e) {
        // Only the engine's end ends the wait: its status is the one to exit with.
      }
    }
  }

  // Under the lock, so that whichever of the main thread and the shutdown hook comes second
  // waits until the directory is gone.
  private void removeDirectory() {
    synchronized (lock) {
      if (directory == null) {
        return;
      }
      // java.io first: the tree walk below loads dozens of classes, and is needed only for a
      // directory in which the engine made one of its own, or to say why a removal failed.
      if (deleteFiles(directory.toFile())) {
        directory = null;
        return;
      }
      try {
        Files.walkFileTree(
            directory,
            new SimpleFileVisitor<Path>() {
              @Override
              public FileVisitResult visitFile(Path file, BasicFileAttributes attrs)
                  throws IOException {
                Files.delete(file);
                return FileVisitResult.CONTINUE;
              }

              @Override
              public FileVisitResult postVisitDirectory(Path dir, IOException e)
                  throws IOException {
                if (e != null) {
                  throw e;
                }
                Files.delete(dir);
                return FileVisitResult.CONTINUE;
              }
            });
      } catch (IOException e) {
        System.err.println("Cannot remove the engine's directory " + directory + ": " + reason(e));
      }
      directory = null;
    }
  }

  // The directory holds files only (the engine, and the graphical module when it was used), each
  // removed without following a symbolic link; anything else is left to the tree walk.
  private static boolean deleteFiles(File dir) {
    File[] children = dir.listFiles();
    if (children == null) {
      return false;
    }
    for (File child : children) {
      if (!child.delete()) {
        return false;
      }
    }
    return dir.delete();
  }

  private static String reason(Exception e) {
    String name = e.getClass().getSimpleName();
    return e.getMessage() == null ? name : name + ": " + e.getMessage();
  }

  private static int fail(String line) {
    System.err.println(line);
    return 1;
  }
}
