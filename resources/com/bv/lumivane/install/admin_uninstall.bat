@echo off
rem Removes a Tarvenix installation made for all users. The uninstall entry of
rem such an installation points here instead of at uninstaller.jar, because
rem removing the product path variable from the machine's environment needs
rem administrator rights. This file lies in the installation's Uninstaller folder.
setlocal

rem Without administrator rights, start again elevated and leave this copy.
net session >nul 2>&1
if errorlevel 1 (
  rem Passed through the environment so that no quoting can break it.
  set "SCRIPT_PATH=%~f0"
  powershell.exe -NoProfile -Command "Start-Process -FilePath $env:SCRIPT_PATH -Verb RunAs"
  exit /b 0
)

reg delete "HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment" /v Tarvenix_PATH /f >nul 2>&1

for %%I in ("%~dp0..") do set "INSTALL_DIR=%%~fI"

rem The uninstaller deletes the installation's runtime, so it runs from a copy.
set "RUN_DIR=%TEMP%\qxuninst-%RANDOM%%RANDOM%"
mkdir "%RUN_DIR%" || exit /b 1
xcopy "%INSTALL_DIR%\jre" "%RUN_DIR%\jre\" /E /I /H /K /Q >nul || exit /b 1
start "" "%RUN_DIR%\jre\bin\javaw.exe" -jar "%INSTALL_DIR%\Uninstaller\uninstaller.jar"
endlocal
