// The drop preview Paneforge shows while a window is dragged: a widget above the windows in the
// shell's UI group.
/* exported Preview */

// The same light blue at a quarter opacity as Paneforge's own overlay window on X11.
const PREVIEW_STYLE = 'background-color: rgba(133, 196, 255, 0.25);';

var Preview = class Preview {
    constructor(shell, basics) {
        this._St = shell.St;
        this._Main = shell.Main;
        this._basics = basics;
        this._widget = null;
    }

    show(frame) {
        const { isValidRect, shortJson, traceAgent } = this._basics;
        if (!isValidRect(frame)) {
            traceAgent(`showPreview refused: frame ${shortJson(frame)} out of range`);
            return;
        }
        const uiGroup = this._Main.uiGroup;
        if (!this._widget) {
            this._widget = new this._St.Widget({ style: PREVIEW_STYLE, reactive: false, can_focus: false });
            uiGroup.add_child(this._widget);
        }
        // Above the windows, below the top bar and menus, as the shell's own tile preview.
        uiGroup.set_child_above_sibling(this._widget, global.window_group);
        this._widget.set_position(frame.x, frame.y);
        this._widget.set_size(frame.width, frame.height);
        this._widget.show();
    }

    hide() {
        if (this._widget)
            this._widget.hide();
    }

    destroy() {
        if (this._widget)
            this._widget.destroy();
        this._widget = null;
    }
};
