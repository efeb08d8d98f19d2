package com.izforge.izpack.api.data;

import java.io.Serializable;

/** Test stand-in with the stream form of the console preferences. */
public class ConsolePrefs implements Serializable {
  private static final long serialVersionUID = 4563261006203097483L;

  public boolean enableConsoleReader;
}
