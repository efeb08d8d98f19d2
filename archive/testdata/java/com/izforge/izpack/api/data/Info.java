package com.izforge.izpack.api.data;

import java.io.Serializable;
import java.util.ArrayList;
import java.util.Date;
import java.util.Set;

/** Test stand-in with the stream form of the installer's information record. */
public class Info implements Serializable {
  private static final long serialVersionUID = 13288410782044775L;

  public boolean isSingleInstance;
  public boolean javaVersionStrict;
  public boolean jdkRequired;
  public boolean readInstallationInformation;
  public int rebootAction;
  public boolean requirePrivilegedExecution;
  public boolean requirePrivilegedExecutionUninstaller;
  public boolean writeInstallationInformation;
  public String appName;
  public String appURL;
  public String appVersion;
  public ArrayList<Object> authors;
  public String compressionFormat;
  public Date expiresDate;
  public String installationSubPath;
  public String installerBase;
  public String javaVersion;
  public String privilegedExecutionConditionID;
  public String rebootActionConditionID;
  public String summaryLogFilePath;
  public Set<String> tempdirs;
  public String uninstallerCondition;
  public String uninstallerName;
  public String uninstallerPath;
  public String unpackerClassName;
  public String webDirURL;
}
