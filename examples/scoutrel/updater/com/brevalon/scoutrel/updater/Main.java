package com.brevalon.scoutrel.updater;

/**
 * Scoutrel's database updater: tells where the product keeps its database settings. With
 * "--wait" it stays running (its archive open, as while it downloads) until it is ended.
 */
public final class Main {
  private Main() {}

  public static void main(String[] args) throws InterruptedException {
    String home = System.getProperty("user.home");
    System.out.println("Scoutrel updater: database settings in " + home + "/.scoutrel");
    if (args.length > 0 && args[0].equals("--wait")) {
      System.err.println("Scoutrel updater waiting");
      Thread.sleep(Long.MAX_VALUE);
    }
  }
}
