/* The baseline of the start benchmark: the least a WebKitGTK program does to show a
 * page. It loads the URL given and prints "front page loaded" when the load finishes. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit/webkit.h>

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer loop) {
    (void)view;
    if (event == WEBKIT_LOAD_FINISHED) {
        printf("front page loaded\n");
        fflush(stdout);
        g_main_loop_quit(loop);
    }
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: minimal_webkit_loader URL\n");
        return 2;
    }
    gtk_init();
    GMainLoop *loop = g_main_loop_new(NULL, FALSE);
    GtkWidget *window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 480);
    GtkWidget *view = webkit_web_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), loop);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    return 0;
}
