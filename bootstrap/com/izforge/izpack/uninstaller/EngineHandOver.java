package com.izforge.izpack.uninstaller;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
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
import java.util.List;
import java.util.Set;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * Bridges the runtime's "-jar" start to the native engine: extracts the engine from the running
 * archive into a private temporary directory, runs it with the archive's path, the runtime's
 * properties and the user's arguments, and exits with its status. Standard input, output and
 * error are the engine's own. The command line is the engine's hand-over contract
 * (framework/hand_over.h).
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

  private static final FileAttribute<Set<PosixFilePermission>> OWNER_ONLY =
      PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));

  private final Object lock = new Object();
  private Path directory; // guarded by lock; null once removed
  private Process engine; // guarded by lock
  private boolean shuttingDown; // guarded by lock

  private EngineHandOver() {}

  /** Runs the engine in `mode` ("install" or "uninstall") and exits with its status. */
  public static void run(String mode, Class<?> mainClass, String[] args) {
    System.exit(new EngineHandOver().handOver(mode, mainClass, args));
  }

  private int handOver(String mode, Class<?> mainClass, String[] args) {
    Path archive;
    try {
      archive = Paths.get(mainClass.getProtectionDomain().getCodeSource().getLocation().toURI());
    } catch (Exception e) {
      // No code source, or one that is not a local file: nothing to extract from.
      return fail("Cannot run the engine: the running archive cannot be located (" + e + ")");
    }
    Path dir;
    try {
      dir = Files.createTempDirectory("tarvenix-", OWNER_ONLY);
    } catch (IOException | RuntimeException e) {
      return fail("Cannot run the engine of " + archive + ": no temporary directory: " + reason(e));
    }
    synchronized (lock) {
      directory = dir;
    }
    try {
      // Ctrl-C reaches the engine too (same process group); the directory may only go once the
      // engine, which runs from it, has ended.
      Runtime.getRuntime().addShutdownHook(new Thread(this::onShutdown, "tarvenix-cleanup"));
      Path executable = dir.resolve("tarvenix-engine");
      try (ZipFile zip = new ZipFile(archive.toFile())) {
        // getEntry also answers with a directory entry of that name plus "/".
        ZipEntry entry = zip.getEntry(ENGINE_ENTRY);
        if (entry == null || entry.isDirectory()) {
          return fail("Cannot run the engine: " + archive + " holds no entry " + ENGINE_ENTRY);
        }
        Files.createFile(executable, OWNER_ONLY);
        // Written through a stream that keeps the permissions; the file must be closed
        // before the engine starts, or the start fails with "Text file busy".
        try (InputStream in = zip.getInputStream(entry);
            OutputStream out = Files.newOutputStream(executable)) {
          in.transferTo(out);
        }
        // The runtime hands a file that the system cannot execute to /bin/sh, which would run
        // an empty one as an empty script and report success.
        if (Files.size(executable) == 0) {
          return fail("Cannot run the engine: the entry " + ENGINE_ENTRY + " in " + archive
              + " is empty");
        }
      } catch (IOException | RuntimeException e) {
        return fail("Cannot extract the engine from " + archive + ": " + reason(e));
      }
      ProcessBuilder builder = new ProcessBuilder(command(executable, mode, archive, args));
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
    } finally {
      removeDirectory();
    }
  }

  private static List<String> command(Path executable, String mode, Path archive, String[] args) {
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

  private void onShutdown() {
    Process process;
    synchronized (lock) {
      shuttingDown = true;
      process = engine;
    }
    if (process != null) {
      waitFor(process);
    }
    removeDirectory();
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
  // waits until the directory is gone: the runtime halts once its hooks have returned.
  private void removeDirectory() {
    synchronized (lock) {
      if (directory == null) {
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

  private static String reason(Exception e) {
    String name = e.getClass().getSimpleName();
    return e.getMessage() == null ? name : name + ": " + e.getMessage();
  }

  private static int fail(String line) {
    System.err.println(line);
    return 1;
  }
}
