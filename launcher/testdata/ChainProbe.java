// Started by the launcher from the archive appended to it: shows what the
// runtime received, so a test can tell that the whole chain worked.
public final class ChainProbe {
  public static void main(String[] args) {
    System.out.println("ChainProbe archive " + System.getProperty("java.class.path"));
    System.out.println("ChainProbe cwd " + System.getProperty("user.dir"));
    System.out.println("ChainProbe args " + args.length);
    for (int i = 0; i < args.length; i++) {
      System.out.println("ChainProbe arg[" + i + "] " + args[i]);
    }
  }
}
